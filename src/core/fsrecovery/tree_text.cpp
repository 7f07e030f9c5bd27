/*
 * Renders the results tree by a pre-order walk of every top-level item, indenting each line by
 * twice its walk depth; an item at depth 2 gets four spaces.
 */
#include "fsrecovery/tree_text.hpp"

namespace quendrix::fsrecovery {

std::string treeText(const ResultsTree& tree) {
  std::string out;
  tree.walk(kNoItem, [&](ItemId item, int depth) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += tree.text(item);
    const FolderNode* node = tree.node(item);
    if (node != nullptr && node->deleted) out += " [deleted]";
    out += '\n';
    return WalkStep::Descend;
  });
  return out;
}

}  // namespace quendrix::fsrecovery
