#include "carving/signature_file_names.hpp"

#include "carving/signature_file.hpp"

namespace quendrix::carving {

std::optional<std::string> checkSignatureFile(const std::filesystem::path& path) {
  std::string failure;
  auto lines = SignatureLines::open(path, &failure);
  if (!lines) return failure;
  // A file that opens but gives nothing to look for is as good as a missing one.
  if (countUsableRecords(std::move(*lines)) == 0) {
    return signatureFileFailure(path, "it holds no usable signature record");
  }
  return std::nullopt;
}

std::optional<std::string> checkStartupSignatureFiles(const std::filesystem::path& folder) {
  for (const char* name : kStartupCheckedFiles) {
    if (auto failure = checkSignatureFile(folder / name)) return failure;
  }
  return std::nullopt;
}

}  // namespace quendrix::carving
