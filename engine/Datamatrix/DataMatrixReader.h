#pragma once
// The Data Matrix (ECC 200) reader: finds the symbol (or cuts a pure
// symbol image straight into modules), decodes it and wraps the outcome
// into a read result with its points and byte segments.

#include "Datamatrix/Internal/ComponentDetector.h"
#include "Datamatrix/Internal/Decoder.h"
#include "MultipleReader.h"
#include "Reader.h"

#include <memory>

namespace ruvqr::Datamatrix {

class TDataMatrixReader : public IReader, public IMultipleReader {
public:
  using IReader::decode;

  // A new result, or nullptr when no symbol was read. With PURE_BARCODE the
  // image is taken as one unrotated symbol. The bit-stream parser's errors
  // pass to the caller.
  std::unique_ptr<TReadResult> decode(TBinaryBitmap &image, const TDecodeHints *hints) override;
  // Every symbol of the image: the one the white rectangle from the centre
  // frames (with its other corner candidates), then every grid of the
  // connected-area search, dark symbols first, then light ones, whose centre
  // lies outside the symbols already read. With PURE_BARCODE, at most the
  // one symbol. Points are the four corners, as decode() gives them.
  TReadResults decodeMultiple(TBinaryBitmap &image, const TDecodeHints *hints) override;

  // Areas the connected-area search looks at, and grids it may hand to the
  // decoder, per image when every symbol is wanted (each area gives up to
  // three grids): a rack or puck of pins holds dozens of symbols among
  // other marks.
  static constexpr std::size_t maxComponentAreasEach = 256;
  static constexpr std::size_t maxComponentCandidatesEach = 3 * maxComponentAreasEach;
  // Grids from Ls traced in areas that are not read (a symbol run into the
  // text printed beside it): per look at an image for one symbol, and per
  // image when every symbol is wanted. Each traced L may give a few dozen
  // grids (its outline moved in by parts of a module).
  static constexpr std::size_t maxTracedCandidates = 96;
  // Areas whose L is traced per look at an image for one symbol: those
  // nearest the centre, where the symbol a user aims at lies.
  static constexpr std::size_t maxTracedAreas = 16;
  static constexpr std::size_t maxTracedCandidatesEach = 4 * maxTracedCandidates;

  // The reader keeps no state between images.
  void reset() override {}

  // The module matrix of an image holding one unrotated symbol and nothing
  // else: the module size is the run of black from the top-left dark pixel
  // (the corner of the solid L); nullptr when that does not fit.
  static std::unique_ptr<TBitMatrix> pureSymbolBits(const TBitMatrix &image);

private:
  // The first grid of the connected-area search (for dark or for light
  // symbols, on the image or on its dark pixels grown by one) that decodes,
  // with its points; nullptr when none does. With traceOnly, only the grids
  // of Ls traced in the areas (the search's own grids were tried before).
  std::unique_ptr<TDecoderResult>
  decodeComponents(const Internal::TComponentDetector &componentDetector, TResultPointArray &points,
                   bool traceOnly = false);

  // The decoded grid, or nullptr; a grid whose corrected data ends inside
  // a length counts as not decoded.
  std::unique_ptr<TDecoderResult> decodeGrid(const TBitMatrix &bits);
  static std::unique_ptr<TReadResult> makeResult(const TDecoderResult &decoderResult,
                                                 TResultPointArray points);

  Internal::TDataMatrixDecoder FDecoder;
};

} // namespace ruvqr::Datamatrix
