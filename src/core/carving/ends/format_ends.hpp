#pragma once

#include <memory>
#include <string_view>

#include "carving/ends/end_finder.hpp"

namespace quendrix::carving {

// One end finder per format; makeEndFinder picks among them by extension.
std::unique_ptr<EndFinder> makeJpegEnd();
std::unique_ptr<EndFinder> makePngEnd();
std::unique_ptr<EndFinder> makeGifEnd();
std::unique_ptr<EndFinder> makeBmpEnd();
// form: the four-letter RIFF form the file must carry ("AVI ", "WAVE", "WEBP").
std::unique_ptr<EndFinder> makeRiffEnd(std::string_view form);
std::unique_ptr<EndFinder> makeIsoMediaEnd();
std::unique_ptr<EndFinder> makeZipEnd();
std::unique_ptr<EndFinder> makePdfEnd();
std::unique_ptr<EndFinder> makeSqliteEnd();
std::unique_ptr<EndFinder> makeBzip2End();
std::unique_ptr<EndFinder> makeGzipEnd();
std::unique_ptr<EndFinder> makeXzEnd();
std::unique_ptr<EndFinder> makeSevenZipEnd();
std::unique_ptr<EndFinder> makeEbmlEnd();
std::unique_ptr<EndFinder> makeAsfEnd();
std::unique_ptr<EndFinder> makeOggEnd();
std::unique_ptr<EndFinder> makeFlvEnd();
std::unique_ptr<EndFinder> makeMp3End();
std::unique_ptr<EndFinder> makeTiffEnd();
std::unique_ptr<EndFinder> makeOle2End();
std::unique_ptr<EndFinder> makeFlacEnd();
std::unique_ptr<EndFinder> makeMpegPsEnd();
std::unique_ptr<EndFinder> makeMpegTsEnd();
std::unique_ptr<EndFinder> makeM2tsEnd();
std::unique_ptr<EndFinder> makeRarEnd();

}  // namespace quendrix::carving
