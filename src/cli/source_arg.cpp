#include "source_arg.hpp"

namespace quendrix::cli {

std::optional<ResolvedSource> resolveSource(CliContext& ctx, const std::string& text) {
  auto resolution =
      storage::resolveSource(text, storage::diskTable(platformOf(ctx)), openerOf(ctx));
  if (!resolution.source) {
    const bool usage = resolution.refusal == storage::SourceRefusal::InvalidName;
    fail(ctx, usage ? kExitUsage : kExitFailure, resolution.message);
  }
  return resolution.source;
}

}  // namespace quendrix::cli
