#include "ImageLoader.h"

#include "ImageSignature.h"
#include "PngCheck.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QtGlobal>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <string_view>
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

bool MentionsAllocationLimit(const std::vector<std::string> &messages) {
  for (const std::string &m : messages)
    if (m.find("allocation limit") != std::string::npos)
      return true;
  return false;
}

// Why the decoder gave no image, in our words: the libraries' own messages
// ("libpng error: ...", "QImage::...") mean nothing to the user.
std::string ReaderError(TImageKind kind, const QImageReader &reader,
                        const std::vector<std::string> &messages) {
  if (reader.error() == QImageReader::UnsupportedFormatError)
    return "not a supported image format";
  // Qt refuses pixel buffers above its allocation limit (for example a
  // 16-bit image near our pixel limit, or a format whose size is unknown
  // until it is decoded).
  if (MentionsAllocationLimit(messages))
    return "image too large to decode within the memory limit";
  const std::string name(ImageKindName(kind));
  if (MentionsTruncation(messages))
    return "truncated " + name + " data";
  return "damaged " + name + " data";
}

std::string TooLarge(std::int64_t width, std::int64_t height, const std::string &limit) {
  return "image too large: " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels (" + limit + ")";
}

std::string PixelLimit(std::int64_t maxPixels) {
  return "limit " + std::to_string(maxPixels) + " pixels";
}

std::uint32_t BigEndian32(std::span<const std::uint8_t> data, std::size_t at) {
  return std::uint32_t{data[at]} << 24 | std::uint32_t{data[at + 1]} << 16 |
         std::uint32_t{data[at + 2]} << 8 | data[at + 3];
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

struct TFileCloser {
  int fd;
  explicit TFileCloser(int descriptor) : fd(descriptor) {}
  TFileCloser(const TFileCloser &) = delete;
  TFileCloser &operator=(const TFileCloser &) = delete;
  ~TFileCloser() { ::close(fd); }
};

TLoadedImage Fail(std::string reason) {
  return TLoadedImage::Failure(std::move(reason));
}

TLoadedImage Decode(QIODevice &device, std::span<const std::uint8_t> data, TImageKind kind,
                    std::int64_t maxPixels, TPixelBudget *budget,
                    std::unique_ptr<TPixelBudget::TReservation> reservation) {
  TMessageCapture capture;
  QImageReader reader(&device);
  reader.setAutoTransform(false);
  if (!reader.canRead())
    return Fail(ReaderError(kind, reader, capture.Messages()));
  const QSize size = reader.size();
  if (size.isValid()) {
    if (size.width() <= 0 || size.height() <= 0)
      return Fail("image has no pixels");
    const std::int64_t pixels = std::int64_t{size.width()} * size.height();
    if (pixels > maxPixels)
      return Fail(TooLarge(size.width(), size.height(), PixelLimit(maxPixels)));
  }
  if (kind == TImageKind::Bmp || kind == TImageKind::Gif) {
    std::string missing = kind == TImageKind::Bmp ? CheckBmpData(data) : CheckGifData(data);
    if (!missing.empty())
      return Fail(std::move(missing));
  }
  // The decoded pixels join the input bytes in the budget.
  const std::int64_t pixels =
      size.isValid() ? std::int64_t{size.width()} * size.height() : maxPixels;
  const auto inputPixels = TPixelBudget::PixelsForBytes(static_cast<std::int64_t>(data.size()));
  if (reservation)
    reservation->Resize(pixels + inputPixels);
  else if (budget != nullptr)
    reservation = budget->Reserve(pixels + inputPixels);
  QImage image;
  if (!reader.read(&image) || image.isNull())
    return Fail(ReaderError(kind, reader, capture.Messages()));
  if (MentionsTruncation(capture.Messages()))
    return Fail("truncated " + std::string(ImageKindName(kind)) + " data");
  if (std::int64_t{image.width()} * image.height() > maxPixels)
    return Fail(TooLarge(image.width(), image.height(), PixelLimit(maxPixels)));
  TLoadedImage result;
  result.Bitmap = ToBitmap(std::move(image));
  // The input bytes go when loading returns; the bitmap stays.
  if (reservation)
    reservation->Resize(std::int64_t{result.Bitmap->Width()} * result.Bitmap->Height());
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

TStreamBytes TImageLoader::ReadStream(int fd, TPixelBudget::TReservation *reservation) {
  TStreamBytes result;
  QByteArray &bytes = result.Bytes;
  constexpr qsizetype kChunk = 1 << 16;
  bool recognised = false;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < kMaxStreamBytes)
    bytes.reserve(static_cast<qsizetype>(info.st_size) + kChunk);
  for (;;) {
    if (reservation != nullptr &&
        TPixelBudget::PixelsForBytes(bytes.size() + kChunk) > reservation->Pixels())
      reservation->Resize(TPixelBudget::PixelsForBytes(bytes.size() + 16 * kChunk));
    const qsizetype before = bytes.size();
    bytes.resize(before + kChunk);
    const ssize_t n = ::read(fd, bytes.data() + before, static_cast<std::size_t>(kChunk));
    if (n < 0 && errno == EINTR) {
      bytes.resize(before);
      continue;
    }
    if (n < 0) {
      result.Error = std::generic_category().message(errno);
      bytes.clear();
      return result;
    }
    bytes.resize(before + n);
    if (n == 0)
      break;
    if (bytes.size() > kMaxStreamBytes) {
      result.Error = "input larger than " + std::to_string(kMaxStreamBytes >> 20) + " MB";
      bytes.clear();
      return result;
    }
    if (!recognised && bytes.size() >= static_cast<qsizetype>(kSignatureBytes)) {
      // Enough to know whether reading on is worth it (a device of zeros, a
      // pipe of junk: no).
      if (RecogniseImage({reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                          static_cast<std::size_t>(bytes.size())}) == TImageKind::Unknown) {
        result.Error = "not a supported image format";
        bytes.clear();
        return result;
      }
      recognised = true;
    }
  }
  bytes.squeeze();
  return result;
}

TLoadedImage TImageLoader::LoadFile(const std::string &path) const {
  // Opened by its bytes, so that any file name the system allows works.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Fail(std::generic_category().message(errno));
  const TFileCloser closer{fd};
  struct stat info {};
  if (::fstat(fd, &info) != 0)
    return Fail(std::generic_category().message(errno));
  if (S_ISDIR(info.st_mode))
    return Fail(std::generic_category().message(EISDIR));
  const bool regular = S_ISREG(info.st_mode);
  if (regular && info.st_size == 0)
    return Fail("empty file");
  if (regular && info.st_size > kMaxStreamBytes)
    return Fail("file larger than " + std::to_string(kMaxStreamBytes >> 20) + " MB");
  // Compressed image files are small next to their pixels; reading them
  // whole lets PNG and BMP data be checked before the decoder sees it. What
  // is read counts in the budget the jobs share.
  std::unique_ptr<TPixelBudget::TReservation> reservation;
  if (FBudget != nullptr)
    reservation = FBudget->Reserve(regular ? TPixelBudget::PixelsForBytes(info.st_size) : 0);
  TStreamBytes read = ReadStream(fd, reservation.get());
  if (!read.Error.empty())
    return Fail(std::move(read.Error));
  if (read.Bytes.isEmpty())
    return Fail(regular ? "empty file" : "empty input");
  return Load(read.Bytes, std::move(reservation));
}

TLoadedImage TImageLoader::LoadBytes(const QByteArray &bytes) const {
  return Load(bytes, nullptr);
}

TLoadedImage TImageLoader::Load(const QByteArray &bytes,
                                std::unique_ptr<TPixelBudget::TReservation> reservation) const {
  if (bytes.isEmpty())
    return Fail("empty input");
  const std::span<const std::uint8_t> data(
      reinterpret_cast<const std::uint8_t *>(bytes.constData()),
      static_cast<std::size_t>(bytes.size()));
  const TImageKind kind = RecogniseImage(data);
  if (kind == TImageKind::Unknown)
    return Fail("not a supported image format");
  if (kind == TImageKind::Png) {
    // libpng stops at a side above its limit with a warning of its own;
    // say what is wrong before it gets there.
    if (data.size() >= 24 && std::string_view(bytes.constData() + 12, 4) == "IHDR") {
      const std::int64_t width = BigEndian32(data, 16);
      const std::int64_t height = BigEndian32(data, 20);
      if (width > kMaxPngSide || height > kMaxPngSide)
        return Fail(
            TooLarge(width, height, "limit " + std::to_string(kMaxPngSide) + " pixels per side"));
      if (width * height > FMaxPixels)
        return Fail(TooLarge(width, height, PixelLimit(FMaxPixels)));
    }
    // Damage that would make libpng print its own error lines.
    std::string damage = CheckPngChunks(data);
    if (!damage.empty())
      return Fail(std::move(damage));
  }
  if (kind == TImageKind::Bmp) {
    if (const std::optional<std::array<std::int64_t, 2>> size = BmpSize(data)) {
      const auto [width, height] = *size;
      if (width * height > FMaxPixels)
        return Fail(TooLarge(width, height, PixelLimit(FMaxPixels)));
    }
  }
  QByteArray shared = bytes; // shared, not copied: QBuffer needs a non-const array
  QBuffer buffer(&shared);
  if (!buffer.open(QIODevice::ReadOnly))
    return Fail("cannot read input");
  return Decode(buffer, data, kind, FMaxPixels, FBudget, std::move(reservation));
}

} // namespace ruvqr::cli
