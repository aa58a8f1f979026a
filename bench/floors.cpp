/*
 * Does the bare work that the viewer's figures are set against and returns a count of pixels or
 * files, leaving the timing to the caller. The JPEG decodes share one path: read the whole file,
 * take the size from its header, ask the caller for a buffer, decompress into it. They differ only
 * in the scale and in who holds the buffer. The Imlib2 load and the folder listing stand apart and
 * return 0 when the picture or folder cannot be opened.
 */
#include "floors.h"

#include "pictures/loading/picture_memory.h"

#include <QFile>
#include <QImage>

// Imlib2 brings Xlib, which defines Status and Bool: after every Qt header.
#include <Imlib2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::vector<unsigned char> readAll(const QByteArray &path)
{
    std::vector<unsigned char> data;
    const int fd = ::open(path.constData(), O_RDONLY);
    if (fd < 0)
        return data;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    data.resize(size_t(size));
    size_t done = 0;
    // One read may deliver fewer bytes than asked for, so this goes on until the buffer is full;
    // what arrived before an early end or an error is kept.
    while (done < data.size()) {
        const ssize_t n = ::read(fd, data.data() + done, data.size() - done);
        if (n <= 0)
            break;
        done += size_t(n);
    }
    ::close(fd);
    data.resize(done);
    return data;
}

std::string lower(const char *s)
{
    std::string out(s);
    // The cast matters because tolower takes no negative values other than EOF, which bytes above
    // 127 become where char is signed.
    for (char &c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool listedExtension(const std::string &lowerName)
{
    static const char *const extensions[]
        = { ".ico", ".cur", ".gif", ".jpg", ".bmp", ".dib", ".wmf", ".emf", ".jpeg" };
    for (const char *e : extensions) {
        const size_t n = std::char_traits<char>::length(e);
        // The length test comes first so that the subtraction cannot wrap: "a.gif" is compared
        // from position 1.
        if (lowerName.size() >= n && lowerName.compare(lowerName.size() - n, n, e) == 0)
            return true;
    }
    return false;
}

} // namespace

namespace {

// Decodes into the buffer `pixelsFor` gives for the picture's size.
template <typename Buffer>
long turboJpegDecodeInto(const QString &path, tjscalingfactor factor, Buffer pixelsFor)
{
    const std::vector<unsigned char> data = readAll(QFile::encodeName(path));
    tjhandle handle = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    tjDecompressHeader3(
        handle, data.data(), data.size(), &width, &height, &subsampling, &colorspace);
    // TJSCALED rounds up, so at 1/8 a width of 6000 gives 750 and 4001 gives 501. The decoder
    // picks its scale from the size passed to it.
    width = TJSCALED(width, factor);
    height = TJSCALED(height, factor);
    unsigned char *pixels = pixelsFor(width, height);
    tjDecompress2(handle, data.data(), data.size(), pixels, width, width * 4, height, TJPF_BGRX, 0);
    tjDestroy(handle);
    return long(width) * height;
}

long turboJpegDecodeAt(const QString &path, tjscalingfactor factor)
{
    QImage image; // let go after the decode, into the pool
    return turboJpegDecodeInto(path, factor, [&image](int width, int height) {
        // The image belongs to the caller's scope, so the pointer outlives this lambda and stays
        // valid during the decode.
        image = pictures::newPictureImage(width, height, QImage::Format_RGB32);
        return image.bits();
    });
}

} // namespace

long turboJpegDecode(const QString &path)
{
    return turboJpegDecodeAt(path, tjscalingfactor { 1, 1 });
}

long turboJpegDecodeKept(const QString &path)
{
    // Grown to the largest picture so far and never given back: every page
    // of it has been written before.
    static std::vector<unsigned char> kept;
    return turboJpegDecodeInto(path, tjscalingfactor { 1, 1 }, [](int width, int height) {
        const size_t bytes = size_t(width) * size_t(height) * 4;
        if (kept.size() < bytes)
            kept.resize(bytes);
        return kept.data();
    });
}

long turboJpegDecodeEighth(const QString &path)
{
    return turboJpegDecodeAt(path, tjscalingfactor { 1, 8 });
}

long imlib2Load(const QString &path)
{
    imlib_set_cache_size(0);
    Imlib_Image image = imlib_load_image_immediately(QFile::encodeName(path).constData());
    if (!image)
        return 0;
    // The size getters and the free below act on the context's current image.
    imlib_context_set_image(image);
    const long pixels = long(imlib_image_get_width()) * imlib_image_get_height();
    // Imlib2 keeps loaded pictures in a cache by name; a measurement must
    // decode every time.
    imlib_free_image_and_decache();
    return pixels;
}

long plainListing(const QString &folder)
{
    DIR *dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return 0;
    std::vector<std::pair<std::string, std::string>> kept; // lower-case key, name
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR)
            continue;
        std::string key = lower(entry->d_name);
        if (listedExtension(key))
            kept.emplace_back(std::move(key), entry->d_name);
    }
    ::closedir(dir);
    // Equal keys fall back to the original name, so "A.jpg" sorts before "a.jpg".
    std::sort(kept.begin(), kept.end());
    return long(kept.size());
}
