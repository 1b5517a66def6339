// PNG and JPEG files through the graphics layer: the header, the text chunks and the pixels.
#include "FuzzSupport.hpp"
#include "platform/graphics/ImageIO.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (fuzz::silenceLogs(), true);
    (void)quiet;
    const auto source = plat::CGImageSource::createWithData(plat::Data(data, size));
    if (!source)
        return 0;
    (void)source->type();
    const auto properties = source->propertiesAtIndex(0);
    (void)source->propertiesAtIndex(1);
    (void)source->createImageAtIndex(1);
    // Pictures the decoder accepts may be 64 million pixels; one run decodes only small ones,
    // so that the fuzzer spends its time on the formats rather than on pixels.
    if (properties && properties->pixelWidth * properties->pixelHeight <= 1u << 20)
        (void)source->createImageAtIndex(0);
    return 0;
}
