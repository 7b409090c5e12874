#include "output/metafile.h"

#include <libwmf/api.h>
#include <libwmf/gd.h>

namespace quelmar::output::metafile {

namespace {

// Closes libwmf's session (and frees what it allocated, the drawn image with it) on every path out.
class WmfSession
{
public:
    WmfSession()
    {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_IGNORE_NONFATAL | WMF_OPT_FUNCTION | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None)
            m_api = nullptr;
    }
    ~WmfSession()
    {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    WmfSession(const WmfSession&) = delete;
    WmfSession& operator=(const WmfSession&) = delete;

    wmfAPI* api() const { return m_api; }

private:
    wmfAPI* m_api = nullptr;
};

QImage failed(QString* reason, const char* why)
{
    if (reason)
        *reason = QString::fromLatin1(why);
    return {};
}

} // namespace

QImage drawWmf(const QByteArray& data, QSize size, QString* reason)
{
    // The smallest metafile is its 18-byte header.
    if (data.size() < 18)
        return failed(reason, "the metafile is shorter than its header");
    if (size.width() < 1 || size.height() < 1)
        return failed(reason, "the metafile's size is empty");
    if (size.width() > MaximumSide || size.height() > MaximumSide)
        size.scale(MaximumSide, MaximumSide, Qt::KeepAspectRatio);
    size = size.expandedTo(QSize(1, 1));

    WmfSession session;
    wmfAPI* api = session.api();
    if (!api)
        return failed(reason, "the metafile reader cannot start");
    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_image;
    // libwmf reads the buffer and never writes it.
    QByteArray copy = data;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(copy.data()), copy.size()) != wmf_E_None)
        return failed(reason, "the metafile cannot be opened");
    wmfD_Rect box{};
    if (wmf_scan(api, 0, &box) != wmf_E_None)
        return failed(reason, "the metafile's records cannot be read");
    if (!(box.BR.x > box.TL.x) || !(box.BR.y > box.TL.y))
        return failed(reason, "the metafile draws nothing");
    device->bbox = box;
    device->width = static_cast<unsigned int>(size.width());
    device->height = static_cast<unsigned int>(size.height());
    if (wmf_play(api, 0, &box) != wmf_E_None)
        return failed(reason, "the metafile cannot be drawn");
    const int* pixels = device->gd_image ? wmf_gd_image_pixels(device->gd_image) : nullptr;
    if (!pixels)
        return failed(reason, "the metafile drew no image");

    // gd's true colour: 7 bits of transparency (0 opaque), then red, green and blue.
    QImage image(size, QImage::Format_ARGB32);
    if (image.isNull())
        return failed(reason, "no memory for the metafile's image");
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            const auto pixel = static_cast<unsigned int>(pixels[y * size.width() + x]);
            const int transparency = static_cast<int>((pixel >> 24) & 0x7f);
            const int alpha = 255 - (transparency * 255 + 63) / 127;
            line[x] = qRgba(static_cast<int>((pixel >> 16) & 0xff), static_cast<int>((pixel >> 8) & 0xff),
                            static_cast<int>(pixel & 0xff), alpha);
        }
    }
    return image;
}

} // namespace quelmar::output::metafile
