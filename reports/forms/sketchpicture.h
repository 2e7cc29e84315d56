// The picture of a compartment's sketch drawn with the map painter into an image and
// handed back as PNG bytes (reports/sketch.h asks for it through SetSketchPicture).
// Main thread only.
#pragma once

#include <string>

namespace qm {

class tafile;

// width x height pixels at dpi pixels per inch, centred on the compartment, or on its
// sub-compartment when pod is not empty, which is shaded when fill is set; empty when the
// image cannot be made (no memory, or more than 60 million pixels).
std::string MakeSketchPicture(tafile& document, const std::string& otdel, const std::string& pod, int width, int height,
                              double dpi, bool fill);

} // namespace qm
