#pragma once
// The 2-D graphics layer: stand-ins for the platform's bitmap contexts, images, colours, fonts,
// text drawing and image files, backed by cairo, pango, fontconfig, libpng and libjpeg-turbo.
// Decisions the system relies on, fixed once here and tested in the layer's tests:
// - Pixels are RGBA, 8 bits per sample, alpha premultiplied. Row 0 of every CGImage is the top
//   row of the picture; cropping works in that top-left pixel space.
// - Bitmap contexts are y-up like the platform's: user (0, 0) is the lower-left corner, and an
//   image drawn into a rectangle appears upright (its row 0 at the rectangle's top).
// - All RGB colour spaces (device, calibrated, sRGB) are treated as sRGB; no colour matching.
// - Fonts are fontconfig families sized in points; one point is one user unit. The system font is
//   "DejaVu Sans" (monospaced: "DejaVu Sans Mono"). A named font that fontconfig cannot find is
//   replaced by the system font, keeping the weight named after the last "-" ("-Bold").
// - Text measuring and drawing use the same unhinted layout, so a drawn text stays inside the
//   rectangle measured for it.
// - Image files: PNG (text chunks written as uncompressed iTXt, all text chunks read) and JPEG
//   (baseline, no chroma subsampling, EXIF user comment in APP1). A failed encoding gives no
//   bytes; a file is written only after encoding succeeded.

#include "platform/graphics/CGColor.hpp"
#include "platform/graphics/CGContext.hpp"
#include "platform/graphics/CGImage.hpp"
#include "platform/graphics/CGPath.hpp"
#include "platform/graphics/ImageIO.hpp"
#include "platform/graphics/NSBezierPath.hpp"
#include "platform/graphics/NSBitmapImageRep.hpp"
#include "platform/graphics/NSColor.hpp"
#include "platform/graphics/NSEdgeInsets.hpp"
#include "platform/graphics/NSFont.hpp"
#include "platform/graphics/NSGraphicsContext.hpp"
#include "platform/graphics/NSImage.hpp"
#include "platform/graphics/NSText.hpp"
