#pragma once

// The commands of rdimg. Each raises TRdimgError for what goes wrong;
// stdout carries only the output of `info`, of `rdg --steps` and of `html`.

#include "RdimgOptions.h"

#include <iosfwd>

namespace rdimg {

void RunInfo(const TRdimgOptions& options, std::ostream& out);
void RunDecode(const TRdimgOptions& options);
void RunEncode(const TRdimgOptions& options);
void RunCopy(const TRdimgOptions& options);
void RunDraw(const TRdimgOptions& options);
void RunScale(const TRdimgOptions& options);
void RunResize(const TRdimgOptions& options);
void RunNine(const TRdimgOptions& options);
void RunBlur(const TRdimgOptions& options);
void RunGray(const TRdimgOptions& options);
void RunTurn(const TRdimgOptions& options);
void RunPremultiply(const TRdimgOptions& options);
void RunUnpremultiply(const TRdimgOptions& options);
void RunSet(const TRdimgOptions& options);
// Prints the animation steps with --steps.
void RunRdg(const TRdimgOptions& options, std::ostream& out);
void RunText(const TRdimgOptions& options);
// Prints the layout's size, lines, fit and the link under --hit.
void RunHtml(const TRdimgOptions& options, std::ostream& out);

} // namespace rdimg
