// ruvqr-debug: shows what each stage of the QR pipeline makes of one image.
//
//   ruvqr-debug [--out DIR] [--preview W] [--scale N] [--crop-center] [--fast]
//               [--average [RADIUS,MARGIN]] IMAGE
//
// Prints the finder-pattern candidates, the three centres chosen, the module
// size and dimension, the alignment pattern, the format and version read
// from the sampled grid, the Reed-Solomon outcome per block and the decoded
// text, and finally what the whole scan (all readers, with its retries)
// returns. With --out it writes into DIR:
//   grey.png       the grey levels the binarizer sees (after --scale)
//   binarized.png  the binarizer's black matrix
//   overlay.png    the grey image with finder candidates (red, merged
//                  sightings thicker), the chosen three (green), the
//                  alignment pattern (blue) and the sampled module centres
//                  (yellow: read black, cyan: read white)
//   grid.png       the sampled module grid, 8 pixels per module
// --average looks at the picture through the local-average binarizer (the
// scan's second opinion) instead of the hybrid one, optionally with another
// neighbourhood radius (blocks) and margin (grey levels).
// --preview W writes the pictures at most W pixels wide (for a quick look
// at large photos). --scale N reduces the image by N in both directions first (the mean of
// each N x N block), as the scan's retries at reduced scale do.

#include "BinaryBitmap.h"
#include "Common/PerspectiveTransform.h"
#include "Common/ReedSolomon/GenericGF.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"
#include "DownscaledLuminanceSource.h"
#include "HybridBinarizer.h"
#include "ImageLoader.h"
#include "LocalAverageBinarizer.h"
#include "QrCode/Internal/BitMatrixParser.h"
#include "QrCode/Internal/DataBlock.h"
#include "QrCode/Internal/Decoder.h"
#include "QrCode/Internal/Detector.h"
#include "QrCode/Internal/FinderPatternFinder.h"
#include "QrCode/Internal/Version.h"
#include "RGBLuminanceSource.h"
#include "ScanManager.h"
#include "ScanSquare.h"

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace ruvqr;
using namespace ruvqr::QrCode::Internal;

struct TOptions {
  std::string Image;
  std::string OutDir;
  int Scale = 1;
  int Preview = 0;
  bool Average = false;
  int Radius = TLocalAverageBinarizer::DEFAULT_RADIUS;
  int Margin = TLocalAverageBinarizer::DEFAULT_MARGIN;
  bool CropCenter = false;
  bool TryHarder = true;
};

void usage() {
  std::fprintf(stderr, "usage: ruvqr-debug [--out DIR] [--preview W] [--scale N] [--crop-center] "
                       "[--fast] [--average [RADIUS,MARGIN]] IMAGE\n");
}

std::optional<TOptions> parseArguments(int argc, char **argv) {
  TOptions options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--out" && i + 1 < argc) {
      options.OutDir = argv[++i];
    } else if (arg == "--scale" && i + 1 < argc) {
      options.Scale = std::atoi(argv[++i]);
      if (options.Scale < 1)
        return std::nullopt;
    } else if (arg == "--preview" && i + 1 < argc) {
      options.Preview = std::atoi(argv[++i]);
    } else if (arg == "--average") {
      options.Average = true;
      if (i + 1 < argc && std::sscanf(argv[i + 1], "%d,%d", &options.Radius, &options.Margin) == 2)
        ++i;
    } else if (arg == "--crop-center") {
      options.CropCenter = true;
    } else if (arg == "--fast") {
      options.TryHarder = false;
    } else if (!arg.empty() && arg[0] != '-' && options.Image.empty()) {
      options.Image = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.Image.empty())
    return std::nullopt;
  return options;
}

QImage greyImage(const TLuminanceSource &source) {
  QImage image(source.Width(), source.Height(), QImage::Format_Grayscale8);
  const TBytes &grey = source.Matrix();
  for (int y = 0; y < source.Height(); ++y)
    std::copy_n(grey.data() + static_cast<std::size_t>(y) * source.Width(), source.Width(),
                image.scanLine(y));
  return image;
}

QImage matrixImage(const TBitMatrix &bits, int pixelsPerBit) {
  QImage image(bits.width() * pixelsPerBit, bits.height() * pixelsPerBit,
               QImage::Format_Grayscale8);
  for (int y = 0; y < image.height(); ++y) {
    std::uint8_t *row = image.scanLine(y);
    for (int x = 0; x < image.width(); ++x)
      row[x] = bits.getBit(x / pixelsPerBit, y / pixelsPerBit) ? 0 : 255;
  }
  return image;
}

void save(const TOptions &options, const QImage &image, const char *name) {
  if (options.OutDir.empty())
    return;
  const QString path = QDir(QString::fromStdString(options.OutDir)).filePath(name);
  const bool shrink = options.Preview > 0 && image.width() > options.Preview;
  const QImage shown =
      shrink ? image.scaledToWidth(options.Preview, Qt::SmoothTransformation) : image;
  if (!shown.save(path))
    std::fprintf(stderr, "cannot write %s\n", path.toLocal8Bit().constData());
}

void drawCross(QPainter &painter, float x, float y, float size, const QColor &colour, int width) {
  painter.setPen(QPen(colour, width));
  painter.drawLine(QPointF(x - size, y), QPointF(x + size, y));
  painter.drawLine(QPointF(x, y - size), QPointF(x, y + size));
}

// Reads format, version and codewords of a sampled grid and reports each
// stage; the grid is left unmasked.
void reportGrid(TBitMatrix grid) {
  const auto parser = TBitMatrixParser::createBitMatrixParser(grid);
  if (!parser) {
    std::printf("grid: %d modules is no QR size\n", grid.height());
    return;
  }
  const TFormatInformation *format = parser->readFormatInformation();
  if (format == nullptr) {
    std::printf("format information: unreadable\n");
    return;
  }
  std::printf("format information: level %s, mask %d\n",
              format->ErrorCorrectionLevel().Name().c_str(), format->DataMask());
  const TVersion *version = parser->readVersion();
  if (version == nullptr) {
    std::printf("version: unreadable\n");
    return;
  }
  std::printf("version: %d\n", version->versionNumber());
  const TBytes codewords = parser->readCodewords();
  if (codewords.empty()) {
    std::printf("codewords: unreadable\n");
    return;
  }
  const Common::ReedSolomon::TReedSolomonDecoder rs(Common::ReedSolomon::TGenericGF::QrField());
  std::vector<TDataBlock> blocks =
      TDataBlock::getDataBlocks(codewords, *version, format->ErrorCorrectionLevel());
  int failed = 0;
  std::printf("Reed-Solomon blocks:");
  for (auto &block : blocks) {
    std::vector<std::int32_t> ints(block.Codewords().begin(), block.Codewords().end());
    const std::vector<std::int32_t> before = ints;
    const int ecCount = static_cast<int>(ints.size()) - block.NumDataCodewords();
    if (!rs.decode(ints, ecCount)) {
      std::printf(" fail");
      ++failed;
      continue;
    }
    int corrected = 0;
    for (std::size_t i = 0; i < ints.size(); ++i)
      corrected += ints[i] != before[i] ? 1 : 0;
    std::printf(" %d/%d", corrected, ecCount / 2);
  }
  std::printf("  (corrected / correctable per block)\n");
  if (failed > 0)
    std::printf("%d of %zu blocks beyond correction\n", failed, blocks.size());
}

int run(const TOptions &options) {
  cli::TImageLoader::ConfigureQt();
  const cli::TImageLoader loader;
  cli::TLoadedImage loaded = loader.LoadFile(options.Image);
  if (!loaded.Bitmap) {
    std::fprintf(stderr, "%s: %s\n", options.Image.c_str(), loaded.Error.c_str());
    return 2;
  }
  TBitmap bitmap = std::move(*loaded.Bitmap);
  if (options.CropCenter)
    bitmap = CropCentreSquare(bitmap);
  if (!options.OutDir.empty())
    QDir().mkpath(QString::fromStdString(options.OutDir));

  std::shared_ptr<TLuminanceSource> source =
      TRGBLuminanceSource::CreateFromBitmap(bitmap, bitmap.Width(), bitmap.Height());
  if (options.Scale > 1)
    source = std::make_shared<TDownscaledLuminanceSource>(*source, options.Scale);
  std::printf("image: %d x %d (scale 1/%d)\n", source->Width(), source->Height(), options.Scale);
  const QImage grey = greyImage(*source);
  save(options, grey, "grey.png");

  TDecodeHints hints;
  if (options.TryHarder)
    hints[TDecodeHintType::TRY_HARDER] = std::monostate{};

  std::shared_ptr<TBinarizer> binarizer;
  if (options.Average)
    binarizer = std::make_shared<TLocalAverageBinarizer>(source, options.Radius, options.Margin);
  else
    binarizer = std::make_shared<THybridBinarizer>(source);
  TBinaryBitmap image(binarizer);
  const TBitMatrix *black = image.BlackMatrix();
  if (black == nullptr) {
    std::printf("binarizer: no matrix (image too small)\n");
    return 1;
  }
  save(options, matrixImage(*black, 1), "binarized.png");

  QImage overlay = grey.convertToFormat(QImage::Format_RGB32);
  QPainter painter(&overlay);
  painter.setRenderHint(QPainter::Antialiasing);

  // Finder search, with every new candidate reported on the way.
  std::vector<std::shared_ptr<IResultPoint>> sightings;
  TFinderPatternFinder finder(
      *black, [&](const std::shared_ptr<IResultPoint> &p) { sightings.push_back(p); });
  const auto info = finder.find(&hints);
  std::printf("finder candidates: %zu new sightings, %zu kept\n", sightings.size(),
              finder.possibleCenters().size());
  for (const auto &center : finder.possibleCenters()) {
    std::printf("  (%.1f, %.1f) module %.2f seen %d\n", center->x(), center->y(),
                center->estimatedModuleSize(), center->count());
    drawCross(painter, center->x(), center->y(), 3.5f * center->estimatedModuleSize(), Qt::red,
              center->count() >= 2 ? 3 : 1);
  }
  if (!info) {
    std::printf("finder search: fewer than three centres\n");
  } else {
    const IFinderPattern *chosen[] = {info->bottomLeft().get(), info->topLeft().get(),
                                      info->topRight().get()};
    const char *names[] = {"bottom-left", "top-left", "top-right"};
    for (int i = 0; i < 3; ++i) {
      std::printf("%s: (%.1f, %.1f) module %.2f\n", names[i], chosen[i]->x(), chosen[i]->y(),
                  chosen[i]->estimatedModuleSize());
      drawCross(painter, chosen[i]->x(), chosen[i]->y(), 3.5f * chosen[i]->estimatedModuleSize(),
                Qt::green, 2);
    }
    TDetector detector(*black);
    const float moduleSize =
        detector.estimateModuleSize(*info->topLeft(), *info->topRight(), *info->bottomLeft());
    std::printf("module size along the finder lines: %.2f\n", moduleSize);
    if (moduleSize >= 1.0f)
      std::printf("dimension from the centre distances: %d\n",
                  TDetector::dimensionFromFinders(*info->topLeft(), *info->topRight(),
                                                  *info->bottomLeft(), moduleSize));
    const auto result = detector.detectFromFinders(*info);
    if (!result) {
      std::printf("detector: no grid sampled\n");
    } else {
      const TBitMatrix &grid = result->bits();
      const int dimension = grid.width();
      std::printf("sampled grid: %d x %d modules\n", dimension, dimension);
      const IAlignmentPattern *alignment = nullptr;
      if (result->points().size() > 3) {
        alignment = dynamic_cast<const IAlignmentPattern *>(result->points()[3].get());
        const auto &p = result->points()[3];
        std::printf("alignment pattern: (%.1f, %.1f)\n", p->x(), p->y());
        drawCross(painter, p->x(), p->y(), 2.5f * moduleSize, Qt::blue, 2);
      } else {
        std::printf("alignment pattern: none used\n");
      }
      // The module centres as the plain finder/alignment transform places
      // them (the detector may have used a corner traced from the finder
      // edges instead).
      const auto transform = TDetector::buildTransform(*info->topLeft(), *info->topRight(),
                                                       *info->bottomLeft(), alignment, dimension);
      std::vector<float> centres;
      centres.reserve(static_cast<std::size_t>(dimension) * dimension * 2);
      for (int y = 0; y < dimension; ++y)
        for (int x = 0; x < dimension; ++x) {
          centres.push_back(static_cast<float>(x) + 0.5f);
          centres.push_back(static_cast<float>(y) + 0.5f);
        }
      transform->transformPoints(centres);
      painter.setPen(Qt::NoPen);
      const float dot = std::max(1.0f, moduleSize / 6.0f);
      for (int i = 0; i < dimension * dimension; ++i) {
        painter.setBrush(grid.getBit(i % dimension, i / dimension) ? QColor(Qt::yellow)
                                                                   : QColor(Qt::cyan));
        painter.drawEllipse(QPointF(centres[static_cast<std::size_t>(2 * i)],
                                    centres[static_cast<std::size_t>(2 * i + 1)]),
                            dot, dot);
      }
      save(options, matrixImage(grid, 8), "grid.png");
      reportGrid(grid);
      TBitMatrix copy = grid;
      TQRDecoder decoder;
      const auto decoded = decoder.decode(copy, &hints);
      if (decoded)
        std::printf("QR decode: \"%s\"\n", decoded->Text.c_str());
      else
        std::printf("QR decode: nothing\n");
    }
  }
  painter.end();
  save(options, overlay, "overlay.png");

  // The whole scan: every reader, with the scan's own retries.
  auto scanHints = std::make_unique<TDecodeHints>(hints);
  TScanManager manager(TBarcodeFormat::NONE, std::move(scanHints));
  const auto scanned = manager.Scan(bitmap);
  if (scanned) {
    std::printf("scan: %s \"%s\" at", BarcodeFormatName(scanned->BarcodeFormat()).c_str(),
                scanned->text().c_str());
    for (const auto &p : scanned->resultPoints())
      std::printf(" (%.1f, %.1f)", p->x(), p->y());
    std::printf("\n");
  } else {
    std::printf("scan: nothing\n");
  }
  return scanned ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  const auto options = parseArguments(argc, argv);
  if (!options) {
    usage();
    return 2;
  }
  // QImage needs no display, but Qt's image plugins want an application.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  try {
    return run(*options);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "error: %s\n", e.what());
    return 2;
  }
}
