// PNG reading and writing through libpng's simplified interface, which reports errors in the image
// record instead of jumping out of our frames.
#include "platform/host/Png.h"

#include <png.h>

#include <cstring>

namespace {

bool Finish(png_image& image, PngImage* out, std::string* error, const std::string& what) {
    if (image.width == 0 || image.height == 0 || image.width > kPngMaxDimension ||
        image.height > kPngMaxDimension) {
        *error = what + ": image size " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                 " is outside 1 to " + std::to_string(kPngMaxDimension);
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(size_t(image.width) * image.height * 4);
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        *error = what + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    out->width = image.width;
    out->height = image.height;
    out->rgba = std::move(pixels);
    png_image_free(&image);
    return true;
}

bool Write(const std::string& path, const uint8_t* px, uint32_t w, uint32_t h, bool alpha,
           std::string* error) {
    if (w == 0 || h == 0 || w > kPngMaxDimension || h > kPngMaxDimension) {
        *error = path + ": cannot write an image of " + std::to_string(w) + " x " + std::to_string(h);
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = w;
    image.height = h;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // Speed over size: a frame dump writes one picture per field, and compressing them hard took most
    // of a dumping run's time.
    image.flags = PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_file(&image, path.c_str(), 0, px, 0, nullptr)) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    png_image_free(&image);
    return true;
}

}  // namespace

bool PngRead(const std::string& path, PngImage* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        *error = path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    return Finish(image, out, error, path);
}

bool PngReadMemory(const uint8_t* data, size_t size, PngImage* out, std::string* error) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        *error = std::string("PNG in memory: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return Finish(image, out, error, "PNG in memory");
}

bool PngWriteRgba(const std::string& path, const uint8_t* rgba, uint32_t w, uint32_t h, std::string* error) {
    return Write(path, rgba, w, h, true, error);
}

bool PngWriteRgb(const std::string& path, const uint8_t* rgb, uint32_t w, uint32_t h, std::string* error) {
    return Write(path, rgb, w, h, false, error);
}
