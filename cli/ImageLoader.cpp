#include "ImageLoader.h"

#include "PngCheck.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace ruvqr::cli {

namespace {

// Qt reports decoder trouble (a JPEG that ends early, a damaged PNG chunk)
// through its message handler. While a thread loads an image, the messages it
// causes are collected here; all other Qt messages are dropped so that they
// do not mix with our own output.
thread_local std::vector<std::string> *tMessageSink = nullptr;

void QtMessageSink(QtMsgType, const QMessageLogContext &, const QString &message) {
  if (tMessageSink != nullptr)
    tMessageSink->push_back(message.toStdString());
}

class TMessageCapture {
public:
  TMessageCapture() { tMessageSink = &FMessages; }
  ~TMessageCapture() { tMessageSink = nullptr; }
  TMessageCapture(const TMessageCapture &) = delete;
  TMessageCapture &operator=(const TMessageCapture &) = delete;
  const std::vector<std::string> &Messages() const { return FMessages; }

private:
  std::vector<std::string> FMessages;
};

// libjpeg and libpng tell of data that ends before the image does only as a
// warning, and Qt then hands out a partly grey image. We refuse such images:
// a half-missing symbol would only give a misleading "no result".
bool MentionsTruncation(const std::vector<std::string> &messages) {
  for (const std::string &m : messages) {
    if (m.find("Premature end") != std::string::npos ||
        m.find("premature end") != std::string::npos || m.find("Read Error") != std::string::npos ||
        m.find("truncated") != std::string::npos)
      return true;
  }
  return false;
}

std::string ReaderError(const QImageReader &reader, const std::vector<std::string> &messages) {
  std::string reason;
  switch (reader.error()) {
  case QImageReader::UnsupportedFormatError:
    return "not a supported image format";
  case QImageReader::InvalidDataError:
    reason = "damaged or truncated image data";
    break;
  default:
    reason = "cannot decode image";
    break;
  }
  if (!messages.empty())
    reason += " (" + messages.front() + ")";
  return reason;
}

// Copies a decoded QImage into a 24-bit B,G,R bitmap. Transparent pixels are
// laid over white, as a viewer would show them.
TBitmap ToBitmap(QImage image) {
  if (image.hasAlphaChannel()) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
      image.convertTo(QImage::Format_ARGB32_Premultiplied);
  } else if (image.format() != QImage::Format_RGB32 &&
             image.format() != QImage::Format_Grayscale8) {
    image.convertTo(QImage::Format_RGB32);
  }
  const int width = image.width();
  const int height = image.height();
  TBitmap bitmap(width, height, TPixelFormat::pf24bit);
  const bool grey = image.format() == QImage::Format_Grayscale8;
  for (int y = 0; y < height; ++y) {
    std::uint8_t *out = bitmap.ScanLine(y);
    if (grey) {
      const uchar *in = image.constScanLine(y);
      for (int x = 0; x < width; ++x) {
        out[3 * x] = out[3 * x + 1] = out[3 * x + 2] = in[x];
      }
      continue;
    }
    const auto *in = reinterpret_cast<const QRgb *>(image.constScanLine(y));
    for (int x = 0; x < width; ++x) {
      const QRgb p = in[x];
      // Premultiplied colour over white: c + (255 - alpha); for opaque
      // formats alpha reads 255 and this is the colour itself.
      const int under = 255 - qAlpha(p);
      out[3 * x] = static_cast<std::uint8_t>(qBlue(p) + under);
      out[3 * x + 1] = static_cast<std::uint8_t>(qGreen(p) + under);
      out[3 * x + 2] = static_cast<std::uint8_t>(qRed(p) + under);
    }
  }
  return bitmap;
}

TLoadedImage Fail(std::string reason) {
  return TLoadedImage::Failure(std::move(reason));
}

TLoadedImage Decode(QIODevice &device, std::int64_t maxPixels, TPixelBudget *budget) {
  TMessageCapture capture;
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  if (!reader.canRead())
    return Fail(ReaderError(reader, capture.Messages()));
  const QSize size = reader.size();
  if (size.isValid()) {
    if (size.width() <= 0 || size.height() <= 0)
      return Fail("image has no pixels");
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels > maxPixels)
      return Fail("image too large: " + std::to_string(size.width()) + " x " +
                  std::to_string(size.height()) + " pixels (limit " + std::to_string(maxPixels) +
                  " pixels)");
  }
  std::unique_ptr<TPixelBudget::TReservation> reservation;
  if (budget != nullptr)
    reservation =
        budget->Reserve(size.isValid() ? std::int64_t{size.width()} * size.height() : maxPixels);
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    // Qt refuses pixel buffers above its allocation limit (for example a
    // 16-bit image near our pixel limit, or a format whose size is unknown
    // until it is decoded).
    for (const std::string &message : capture.Messages())
      if (message.find("allocation limit") != std::string::npos)
        return Fail("image too large to decode within the memory limit");
    return Fail(ReaderError(reader, capture.Messages()));
  }
  if (MentionsTruncation(capture.Messages()))
    return Fail("truncated image data (" + capture.Messages().front() + ")");
  if (std::int64_t{image.width()} * image.height() > maxPixels)
    return Fail("image too large: " + std::to_string(image.width()) + " x " +
                std::to_string(image.height()) + " pixels (limit " + std::to_string(maxPixels) +
                " pixels)");
  TLoadedImage result;
  result.Bitmap = ToBitmap(std::move(image));
  result.Reservation = std::move(reservation);
  return result;
}

} // namespace

void TImageLoader::ConfigureQt(std::int64_t maxPixels) {
  // Qt checks its limit (in megabytes) against the decoded image at 4 bytes
  // per pixel; leave headroom so that our own pixel check decides first.
  const std::int64_t megabytes = maxPixels * 4 / (1024 * 1024) + 64;
  QImageReader::setAllocationLimit(static_cast<int>(megabytes));
  qInstallMessageHandler(QtMessageSink);
}

TLoadedImage TImageLoader::LoadFile(const std::string &path) const {
  // Opened by its bytes, so that any file name the system allows works.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Fail(std::generic_category().message(errno));
  QFile file; // closes fd when it goes
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Fail(file.errorString().toStdString());
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return Fail(std::generic_category().message(errno));
  if (S_ISDIR(info.st_mode))
    return Fail(std::generic_category().message(EISDIR));
  if (S_ISREG(info.st_mode) && info.st_size == 0)
    return Fail("empty file");
  if (S_ISREG(info.st_mode) && info.st_size > kMaxStreamBytes)
    return Fail("file larger than " + std::to_string(kMaxStreamBytes >> 20) + " MB");
  // Compressed image files are small next to their pixels; reading them
  // whole lets PNG data be checked before the decoder sees it.
  QByteArray bytes;
  if (S_ISREG(info.st_mode))
    bytes.reserve(static_cast<qsizetype>(info.st_size));
  for (;;) {
    const QByteArray chunk = file.read(1 << 20);
    if (chunk.isEmpty())
      break;
    if (bytes.size() + chunk.size() > kMaxStreamBytes)
      return Fail("input larger than " + std::to_string(kMaxStreamBytes >> 20) + " MB");
    bytes += chunk;
  }
  if (file.error() != QFileDevice::NoError)
    return Fail(file.errorString().toStdString());
  return LoadBytes(bytes);
}

TLoadedImage TImageLoader::LoadBytes(const QByteArray &bytes) const {
  if (bytes.isEmpty())
    return Fail("empty input");
  const std::span<const std::uint8_t> data(
      reinterpret_cast<const std::uint8_t *>(bytes.constData()),
      static_cast<std::size_t>(bytes.size()));
  if (LooksLikePng(data)) {
    std::string damage = CheckPngChunks(data);
    if (!damage.empty())
      return Fail(std::move(damage));
  }
  QByteArray shared = bytes; // shared, not copied: QBuffer needs a non-const array
  QBuffer buffer(&shared);
  if (!buffer.open(QIODevice::ReadOnly))
    return Fail("cannot read input");
  return Decode(buffer, FMaxPixels, FBudget);
}

} // namespace ruvqr::cli
