// Reed-Solomon decoding of a full 255-codeword block with 30 check codewords
// carrying 15 errors (the most it can correct), in the QR field.

#include "Common/ReedSolomon/GenericGF.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <vector>

namespace {

using ruvqr::Common::ReedSolomon::IGenericGFPolyPtr;
using ruvqr::Common::ReedSolomon::TGenericGF;
using ruvqr::Common::ReedSolomon::TGenericGFPoly;
using ruvqr::Common::ReedSolomon::TReedSolomonDecoder;

// Systematic encoding: the data stays in front and twoS check codewords follow, being the
// remainder of data times x^twoS divided by the generator polynomial.
std::vector<int32_t> encodeBlock(const TGenericGF &f, std::vector<int32_t> data, int32_t twoS) {
  IGenericGFPolyPtr generator = f.One();
  for (int32_t i = 0; i < twoS; ++i) {
    // Multiplies in one root per check codeword, starting at the field's own generator base. Plus
    // and minus coincide in this field, so the factor's constant term needs no sign.
    generator = generator->multiply(TGenericGFPoly::Create(f, {1, f.exp(i + f.GeneratorBase())}));
  }
  const IGenericGFPolyPtr remainder =
      TGenericGFPoly::Create(f, data)->multiplyByMonomial(twoS, 1)->divide(generator)[1];
  const std::vector<int32_t> &rc = remainder->coefficients();
  data.resize(data.size() + static_cast<size_t>(twoS), 0);
  // The remainder can have fewer than twoS coefficients, so it is right-aligned: with 28 of 30,
  // the first two check codewords stay zero.
  std::copy(rc.begin(), rc.end(), data.end() - static_cast<std::ptrdiff_t>(rc.size()));
  return data;
}

// Builds one codeword of 225 data and 30 check values, damages it once and decodes that same
// damaged block in each iteration. The error count comes from the benchmark argument and must not
// exceed 15, half the check codewords.
void decodeBlock(benchmark::State &state, const TGenericGF &field) {
  constexpr int32_t kTotal = 255;
  constexpr int32_t kTwoS = 30;
  const int errors = static_cast<int>(state.range(0));
  std::mt19937 rng(1);
  std::vector<int32_t> data(kTotal - kTwoS);
  for (auto &d : data)
    d = static_cast<int32_t>(rng() % 256);
  const std::vector<int32_t> codeword = encodeBlock(field, data, kTwoS);
  std::vector<int32_t> corrupted = codeword;
  std::vector<size_t> positions(kTotal);
  std::iota(positions.begin(), positions.end(), size_t{0});
  // Taking the first entries of a shuffled index list gives distinct positions, so no two errors
  // fall on one codeword.
  std::shuffle(positions.begin(), positions.end(), rng);
  // The XOR value lies in 1 to 255, never 0, so each chosen codeword really changes.
  for (int e = 0; e < errors; ++e)
    corrupted[positions[size_t(e)]] ^= 1 + static_cast<int32_t>(rng() % 255);

  const TReedSolomonDecoder decoder(field);
  std::vector<int32_t> received;
  for (auto _ : state) {
    // decode corrects in place, so each iteration starts from a fresh damaged copy; that copy is
    // part of the measured time.
    received = corrupted;
    const bool ok = decoder.decode(received, kTwoS);
    benchmark::DoNotOptimize(ok);
    if (!ok || received != codeword) {
      state.SkipWithError("block not corrected");
      break;
    }
  }
}

void BM_ReedSolomonDecode_Qr255(benchmark::State &state) {
  decodeBlock(state, TGenericGF::QrField());
}
void BM_ReedSolomonDecode_DataMatrix255(benchmark::State &state) {
  decodeBlock(state, TGenericGF::DataMatrixField());
}

// No error, a single error and the full 15.
BENCHMARK(BM_ReedSolomonDecode_Qr255)->Arg(0)->Arg(1)->Arg(15);
BENCHMARK(BM_ReedSolomonDecode_DataMatrix255)->Arg(15);

} // namespace
