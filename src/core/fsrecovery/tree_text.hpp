#pragma once

#include <string>

#include "fsrecovery/results_tree.hpp"

namespace quendrix::fsrecovery {

// The results tree as text, one item per line, two blanks of indent per level; folders whose
// entry is deleted end in " [deleted]".
std::string treeText(const ResultsTree& tree);

}  // namespace quendrix::fsrecovery
