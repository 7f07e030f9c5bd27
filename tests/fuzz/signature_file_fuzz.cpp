// Fuzz target for the signature-file readers: the text check, the section reader, the
// extension-list reader and the selected-signature reader, and the sector test built from
// what they read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "carving/extension_list.hpp"
#include "carving/signature_file.hpp"
#include "carving/signature_index.hpp"
#include "saving/name_sanitiser.hpp"

using namespace quendrix::carving;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (signatureTextProblem(text)) return 0;

  PhotoSignatures photo;
  auto lines = SignatureLines::fromText(text);
  readSection(lines, "General", photo);
  for (const auto& record : photo.general.records()) {
    if (record.headerLength < 1 || record.headerLength > kMaxHeaderBytes) __builtin_trap();
    const std::string_view bare = std::string_view(record.extension).substr(
        record.extension.empty() ? 0 : 1);
    if (bare.find('/') != std::string_view::npos || bare == ".." || bare == ".") __builtin_trap();
    (void)record.maxSize();
  }

  std::vector<ExtensionItem> items;
  auto listLines = SignatureLines::fromText(text);
  readExtensionList(listLines, items);
  for (const auto& item : items) {
    if (quendrix::saving::sanitizeName(item.text) != item.text) __builtin_trap();
  }
  SignatureList selected;
  auto selectedLines = SignatureLines::fromText(text);
  readSelectedSignatures(selectedLines, items, selected);

  // The sector test over a block of the input itself must stay inside the block.
  const SignatureIndex index(photo.general);
  std::vector<std::byte> block(4096);
  for (std::size_t i = 0; i < block.size() && i < size; ++i) block[i] = std::byte{data[i]};
  for (const auto& offset : index.offsets()) {
    for (std::size_t base = 0; base < block.size(); base += 512) {
      const std::size_t q = base + offset.position;
      if (q >= block.size()) continue;
      for (const FileType1* record :
           index.candidates(offset, std::to_integer<std::uint8_t>(block[q]))) {
        (void)SignatureIndex::matches(*record, block, q);
      }
    }
  }
  return 0;
}
