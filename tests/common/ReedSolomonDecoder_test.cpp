// Field arithmetic, polynomials and Reed-Solomon correction over the QR and
// Data Matrix fields.

#include "Common/ReedSolomon/GenericGF.h"
#include "Common/ReedSolomon/ReedSolomonDecoder.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

using ruvqr::EArgumentException;
using ruvqr::Common::ReedSolomon::IGenericGFPolyPtr;
using ruvqr::Common::ReedSolomon::TGenericGF;
using ruvqr::Common::ReedSolomon::TGenericGFPoly;
using ruvqr::Common::ReedSolomon::TReedSolomonDecoder;

// Expected exception message helper.
template <typename E, typename F> std::string messageOf(F &&f) {
  // Only exceptions of type E are turned into text. Another type leaves the helper and fails the
  // test, and a call that doesn't throw returns a placeholder that matches no expected message.
  try {
    f();
  } catch (const E &e) {
    return e.what();
  }
  return "<no exception>";
}

struct FieldCase {
  const char *name;
  // The table holds a pointer to the accessor, not a field, so filling it during static
  // initialisation calls none of the accessors.
  const TGenericGF &(*get)();
  int32_t primitive;
  int32_t size;
  // This is the exponent of the first root of the generator polynomial: 0 for the QR field and 1
  // for the others. The encode helper below depends on it.
  int32_t base;
};

// The primitive values include the leading term, so 0x11D has bit 8 set for a field of 256
// elements. Gf64 and Gf64B have equal parameters, as do DataMatrix and Gf256B, and a later test
// relies on that.
const FieldCase kFields[] = {
    {"Gf1024", &TGenericGF::Gf1024Field, 0x409, 1024, 1},
    {"Gf4096", &TGenericGF::Gf4096Field, 0x1069, 4096, 1},
    {"Gf64", &TGenericGF::Gf64Field, 0x43, 64, 1},
    {"Gf16", &TGenericGF::Gf16Field, 0x13, 16, 1},
    {"DataMatrix", &TGenericGF::DataMatrixField, 0x12D, 256, 1},
    {"Qr", &TGenericGF::QrField, 0x11D, 256, 0},
    {"Gf64B", &TGenericGF::Gf64FieldB, 0x43, 64, 1},
    {"Gf256B", &TGenericGF::Gf256FieldB, 0x12D, 256, 1},
};

TEST(GenericGF, EveryFieldIsAFieldWithItsParameters) {
  for (const FieldCase &c : kFields) {
    SCOPED_TRACE(c.name);
    const TGenericGF &f = c.get();
    EXPECT_EQ(f.size(), c.size);
    EXPECT_EQ(f.GeneratorBase(), c.base);
    EXPECT_EQ(f.primitive(), c.primitive);
    // alpha is primitive: its powers 0 .. size-2 run through every non-zero
    // element exactly once, and alpha^(size-1) = 1.
    std::set<int32_t> powers;
    // The loop stops before size - 1 because the powers repeat from there: alpha^(size-1) is 1
    // again, and its logarithm is 0, not size - 1.
    for (int32_t i = 0; i < f.size() - 1; ++i) {
      powers.insert(f.exp(i));
      EXPECT_EQ(f.log(f.exp(i)), i);
    }
    EXPECT_EQ(static_cast<int32_t>(powers.size()), f.size() - 1);
    // With size - 1 distinct powers and a smallest value of 1, zero is not among them.
    EXPECT_EQ(*powers.begin(), 1);
    EXPECT_EQ(f.exp(f.size() - 1), 1);
    for (int32_t a = 1; a < f.size(); ++a) {
      ASSERT_EQ(f.multiply(a, f.inverse(a)), 1) << a;
    }
    // Zero has no logarithm, so a product formed by adding logarithms must treat it separately.
    // Both argument positions are tried.
    EXPECT_EQ(f.multiply(0, 7), 0);
    EXPECT_EQ(f.multiply(7, 0), 0);
  }
}

TEST(GenericGF, KnownValuesOfTheTwoSymbologyFields) {
  const TGenericGF &qr = TGenericGF::QrField();
  // alpha^8 is 0x100, and reducing it with 0x11D leaves 0x1D = 29. In the Data Matrix field 0x12D
  // leaves 0x2D = 45.
  EXPECT_EQ(qr.exp(8), 29);
  // Doubling 142 gives 284 = 0x11C, and XOR with 0x11D leaves 1, so 142 is the inverse of 2.
  EXPECT_EQ(qr.inverse(2), 142);
  EXPECT_EQ(qr.inverse(3), 244);
  const TGenericGF &dm = TGenericGF::DataMatrixField();
  EXPECT_EQ(dm.exp(8), 45);
  EXPECT_EQ(dm.inverse(2), 150);
  EXPECT_EQ(qr.ToString(), "GF(0x11d,256)");
  EXPECT_EQ(TGenericGF::Gf4096Field().ToString(), "GF(0x1069,4096)");
  // Comparing addresses shows that the longer names return the very same field objects. This
  // matters because polynomials from different field objects can't be combined.
  EXPECT_EQ(&TGenericGF::QrCodeField256(), &qr);
  EXPECT_EQ(&TGenericGF::DataMatrixField256(), &dm);
}

TEST(GenericGF, MisuseRaisesWithItsMessage) {
  const TGenericGF &f = TGenericGF::QrField();
  // The texts are compared letter by letter, so even the case of the first word counts: log and
  // buildMonomial differ only there.
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)f.log(0); }), "wrong argument");
  EXPECT_EQ(messageOf<ruvqr::Exception>([&] { (void)f.inverse(0); }), "Artithmetic Exception");
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)f.buildMonomial(-1, 1); }), "Wrong argument");
  const IGenericGFPolyPtr p = TGenericGFPoly::Create(f, {1, 2});
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)p->multiplyByMonomial(-1, 1); }),
            "Wrong arguments");
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)TGenericGFPoly::Create(f, {}); }),
            "Wrong arguments");
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)p->divide(f.Zero()); }), "Divide by 0");
}

TEST(GenericGF, FieldsWithEqualParametersAreStillDifferentFields) {
  const TGenericGF &a = TGenericGF::Gf64Field();
  const TGenericGF &b = TGenericGF::Gf64FieldB();
  ASSERT_NE(&a, &b);
  ASSERT_NE(&TGenericGF::DataMatrixField(), &TGenericGF::Gf256FieldB());
  // Both polynomials have the same coefficients over fields with the same parameters, so only the
  // identity of the field object can cause the refusal.
  const IGenericGFPolyPtr pa = TGenericGFPoly::Create(a, {3, 1});
  const IGenericGFPolyPtr pb = TGenericGFPoly::Create(b, {3, 1});
  const char *msg = "GenericGFPolys do not have same GenericGF field";
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)pa->addOrSubtract(pb); }), msg);
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)pa->multiply(pb); }), msg);
  EXPECT_EQ(messageOf<EArgumentException>([&] { (void)pa->divide(pb); }), msg);
}

TEST(GenericGFPoly, ConstructionDropsLeadingZeros) {
  const TGenericGF &f = TGenericGF::QrField();
  // Coefficients run from the highest degree down. An all-zero list shrinks to the single
  // coefficient 0 with degree 0, so degree alone can't tell zero from a constant, and isZero is
  // needed.
  const IGenericGFPolyPtr zero = TGenericGFPoly::Create(f, {0, 0, 0});
  EXPECT_EQ(zero->degree(), 0);
  EXPECT_TRUE(zero->isZero());
  EXPECT_EQ(zero->coefficients(), std::vector<int32_t>{0});
  // After the two leading zeros are dropped, {5, 1} stands for 5x + 1.
  const IGenericGFPolyPtr p = TGenericGFPoly::Create(f, {0, 0, 5, 1});
  EXPECT_EQ(p->degree(), 1);
  EXPECT_EQ(p->getCoefficient(1), 5);
  EXPECT_EQ(p->getCoefficient(0), 1);
  EXPECT_EQ(&p->Field(), &f);
}

TEST(GenericGFPoly, IdentitiesReturnTheSameObjects) {
  const TGenericGF &f = TGenericGF::DataMatrixField();
  const IGenericGFPolyPtr p = TGenericGFPoly::Create(f, {7, 0, 3});
  // These comparisons are between pointers, not contents. A result may be the operand itself or
  // the field's shared zero, so callers can't count on getting a new object.
  EXPECT_EQ(p->multiply(1), p);
  EXPECT_EQ(p->multiply(0), f.Zero());
  EXPECT_EQ(p->addOrSubtract(f.Zero()), p);
  EXPECT_EQ(f.Zero()->addOrSubtract(p), p);
  EXPECT_EQ(p->multiply(f.Zero()), f.Zero());
  EXPECT_EQ(f.buildMonomial(3, 0), f.Zero());
  // Addition is XOR in these fields, so any polynomial added to itself gives zero.
  EXPECT_TRUE(p->addOrSubtract(p)->isZero());
}

TEST(GenericGFPoly, ArithmeticAgreesWithEvaluation) {
  // (p * q)(a) = p(a) * q(a), (p + q)(a) = p(a) ^ q(a), and p = quot * q + rem.
  std::mt19937 rng(17);
  for (const TGenericGF *f : {&TGenericGF::QrField(), &TGenericGF::Gf16Field()}) {
    std::uniform_int_distribution<int32_t> element(0, f->size() - 1);
    for (int round = 0; round < 50; ++round) {
      // The lengths cycle through 1 to 7 and 1 to 4, so the dividend is sometimes shorter than the
      // divisor.
      std::vector<int32_t> ca(1 + round % 7), cb(1 + round % 4);
      for (auto &c : ca)
        c = element(rng);
      for (auto &c : cb)
        c = element(rng);
      // A non-zero leading coefficient keeps q from being the zero polynomial, for which divide
      // throws.
      cb[0] = std::max(cb[0], 1);
      const IGenericGFPolyPtr p = TGenericGFPoly::Create(*f, ca);
      const IGenericGFPolyPtr q = TGenericGFPoly::Create(*f, cb);
      const IGenericGFPolyPtr m = p->multiplyByMonomial(2, 3);
      const auto division = p->divide(q);
      ASSERT_EQ(division.size(), 2u);
      // A zero remainder reports degree 0 and is counted as -1 here. Otherwise an exact division
      // by a constant, also of degree 0, would fail the comparison.
      EXPECT_LT(division[1]->isZero() ? -1 : division[1]->degree(), q->degree());
      const IGenericGFPolyPtr back = division[0]->multiply(q)->addOrSubtract(division[1]);
      EXPECT_EQ(back->coefficients(), p->coefficients());
      for (int32_t a = 0; a < f->size(); a += 3) {
        EXPECT_EQ(p->multiply(q)->evaluateAt(a), f->multiply(p->evaluateAt(a), q->evaluateAt(a)));
        EXPECT_EQ(p->addOrSubtract(q)->evaluateAt(a), p->evaluateAt(a) ^ q->evaluateAt(a));
        EXPECT_EQ(p->multiply(5)->evaluateAt(a), f->multiply(5, p->evaluateAt(a)));
        const int32_t a2 = f->multiply(a, a);
        // m is p times 3x^2, so its value at a must be 3 * a^2 * p(a).
        EXPECT_EQ(m->evaluateAt(a), f->multiply(3, f->multiply(a2, p->evaluateAt(a))));
      }
    }
  }
}

TEST(GenericGFPoly, ToStringNamesTermsByPowersOfAlpha) {
  const TGenericGF &f = TGenericGF::QrField();
  // 1*x^3 + 0*x^2 + alpha*x + alpha^25 (= 3): coefficient 1 omitted before x^3.
  EXPECT_EQ(TGenericGFPoly::Create(f, {1, 0, 2, 3})->ToString(), "x^3 + ax + a^25");
  // The value 4 is alpha^2. A coefficient of 1 is left out before a power of x but printed when it
  // is the constant term.
  EXPECT_EQ(TGenericGFPoly::Create(f, {4, 1})->ToString(), "a^2x + 1");
  EXPECT_EQ(f.Zero()->ToString(), "");
}

// ---------------------------------------------------------------------------
// Encoding for the decoder tests: systematic RS over the field with the
// generator polynomial prod_{i<twoS} (x - alpha^(base+i)).

std::vector<int32_t> encode(const TGenericGF &f, const std::vector<int32_t> &data, int32_t twoS) {
  IGenericGFPolyPtr generator = f.One();
  for (int32_t i = 0; i < twoS; ++i) {
    // Subtraction equals addition here, so {1, r} stands for x - r. For the QR field and twoS = 2
    // the product (x + 1)(x + 2) is x^2 + 3x + 2.
    generator = generator->multiply(TGenericGFPoly::Create(f, {1, f.exp(i + f.GeneratorBase())}));
  }
  // Multiplying by x^twoS makes room for the check codewords below the data. Adding the remainder
  // there makes the whole block divisible by the generator.
  const IGenericGFPolyPtr info = TGenericGFPoly::Create(f, data)->multiplyByMonomial(twoS, 1);
  const IGenericGFPolyPtr remainder = info->divide(generator)[1];
  std::vector<int32_t> block = data;
  block.resize(data.size() + static_cast<size_t>(twoS), 0);
  const std::vector<int32_t> &rc = remainder->coefficients();
  // Polynomials drop leading zeros, so the remainder can have fewer than twoS coefficients. It is
  // therefore aligned to the end of the block: with twoS = 10 and nine coefficients, the first
  // check codeword stays 0.
  std::copy(rc.begin(), rc.end(), block.end() - static_cast<std::ptrdiff_t>(rc.size()));
  return block;
}

std::vector<int32_t> randomData(std::mt19937 &rng, size_t n, int32_t size) {
  // Both limits of this distribution are included, hence size - 1.
  std::uniform_int_distribution<int32_t> element(0, size - 1);
  std::vector<int32_t> data(n);
  for (auto &d : data)
    d = element(rng);
  return data;
}

// Puts `errors` wrong codewords at distinct random positions.
void corrupt(std::mt19937 &rng, std::vector<int32_t> &block, int errors, int32_t size) {
  // Shuffling all positions and taking the first few keeps them distinct. A repeated position
  // would leave fewer wrong codewords than asked for. The number of errors must not exceed the
  // block length.
  std::vector<size_t> positions(block.size());
  for (size_t i = 0; i < positions.size(); ++i)
    positions[i] = i;
  std::shuffle(positions.begin(), positions.end(), rng);
  // The difference starts at 1 because XOR with 0 would leave the codeword correct.
  std::uniform_int_distribution<int32_t> delta(1, size - 1);
  for (int e = 0; e < errors; ++e)
    block[positions[static_cast<size_t>(e)]] ^= delta(rng);
}

struct BlockCase {
  const char *name;
  const TGenericGF &(*field)();
  int total;
  int twoS;
};

// GoogleTest uses this operator to print the parameter when a test fails.
std::ostream &operator<<(std::ostream &os, const BlockCase &c) {
  return os << c.name << " " << c.total << "/" << c.twoS;
}

class ReedSolomonBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ReedSolomonBlocks, CorrectsUpToHalfTheCheckCodewords) {
  const BlockCase &c = GetParam();
  const TGenericGF &f = c.field();
  const TReedSolomonDecoder decoder(f);
  // The seed is derived from the case, so 26/10 always uses 26010 and a failure can be repeated.
  std::mt19937 rng(static_cast<unsigned>(c.total * 1000 + c.twoS));
  // The division rounds down: 10 check codewords correct five errors, while 7 correct three.
  const int t = c.twoS / 2;
  for (int errors = 0; errors <= t; ++errors) {
    for (int trial = 0; trial < 20; ++trial) {
      const std::vector<int32_t> original =
          encode(f, randomData(rng, static_cast<size_t>(c.total - c.twoS), f.size()), c.twoS);
      std::vector<int32_t> received = original;
      corrupt(rng, received, errors, f.size());
      ASSERT_TRUE(decoder.decode(received, c.twoS)) << errors << " errors, trial " << trial;
      ASSERT_EQ(received, original) << errors << " errors, trial " << trial;
    }
  }
}

// Chance that a random word lies within distance t of some codeword: about
// sum_{i<=t} C(n,i) (q-1)^i / q^twoS. A decoder cannot do better than this
// for words beyond its radius; it must not do (much) worse.
double unavoidableMiscorrectionRate(int n, int twoS, int q) {
  double volume = 0.0;
  double term = 1.0; // C(n,i) (q-1)^i
  for (int i = 0; i <= twoS / 2; ++i) {
    volume += term;
    // C(n,i+1) follows from C(n,i) by the factor (n - i) / (i + 1), so no factorials are needed.
    // For n = 255, twoS = 2 and q = 256 the volume is 1 + 255 * 255 = 65026, and dividing by 65536
    // gives about 0.99: nearly every random word lies next to some codeword.
    term *= static_cast<double>(n - i) / (i + 1) * (q - 1);
  }
  return std::min(1.0, volume / std::pow(static_cast<double>(q), twoS));
}

TEST_P(ReedSolomonBlocks, TooManyErrorsAreMostlyReportedAsFailure) {
  const BlockCase &c = GetParam();
  const TGenericGF &f = c.field();
  const TReedSolomonDecoder decoder(f);
  std::mt19937 rng(static_cast<unsigned>(c.total * 7 + c.twoS));
  const int t = c.twoS / 2;
  int attempts = 0;
  int miscorrected = 0;
  // The upper limit also stays within the block length, because corrupt needs a distinct position
  // for each error.
  for (int errors = t + 1; errors <= std::min(c.total, t + 4); ++errors) {
    for (int trial = 0; trial < 250; ++trial) {
      const std::vector<int32_t> original =
          encode(f, randomData(rng, static_cast<size_t>(c.total - c.twoS), f.size()), c.twoS);
      std::vector<int32_t> received = original;
      corrupt(rng, received, errors, f.size());
      ++attempts;
      if (decoder.decode(received, c.twoS)) {
        // Beyond the correction radius a "success" can only be another
        // codeword; it must at least be a valid one.
        ++miscorrected;
        // A decoder that changes at most t codewords can't undo more than t errors, so the
        // original must not come back.
        EXPECT_NE(received, original);
        // Decoding the result a second time must succeed and change nothing, which is how a valid
        // codeword behaves.
        std::vector<int32_t> check = received;
        EXPECT_TRUE(decoder.decode(check, c.twoS));
        EXPECT_EQ(check, received);
      }
    }
  }
  const double rate = static_cast<double>(miscorrected) / attempts;
  const double unavoidable = unavoidableMiscorrectionRate(c.total, c.twoS, f.size());
  std::printf("[ miscorrection ] %s %d/%d: %d of %d blocks with t+1..t+4 errors (%.2f%%, "
              "unavoidable %.2g%%)\n",
              c.name, c.total, c.twoS, miscorrected, attempts, 100.0 * rate, 100.0 * unavoidable);
  // The factor and the extra percentage point leave room for chance in about a thousand trials.
  // For 255/2 the limit is above 1, so there only the checks inside the loop can fail.
  EXPECT_LE(rate, 1.5 * unavoidable + 0.01);
}

// The list includes odd numbers of check codewords (7 and 5) and blocks of full length, which is
// the field size minus one: 255, and 15 for GF16.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ReedSolomonBlocks,
    ::testing::Values(BlockCase{"QR", &TGenericGF::QrField, 26, 10},  // version 1-M
                      BlockCase{"QR", &TGenericGF::QrField, 26, 7},   // version 1-L
                      BlockCase{"QR", &TGenericGF::QrField, 70, 18},  // version 3-L
                      BlockCase{"QR", &TGenericGF::QrField, 146, 30}, // version 40-M block
                      BlockCase{"QR", &TGenericGF::QrField, 255, 30},
                      BlockCase{"QR", &TGenericGF::QrField, 255, 2}, // single error: no search
                      BlockCase{"DM", &TGenericGF::DataMatrixField, 8, 5}, // 10x10
                      BlockCase{"DM", &TGenericGF::DataMatrixField, 70, 18},
                      BlockCase{"DM", &TGenericGF::DataMatrixField, 156, 62}, // 144x144 block
                      BlockCase{"DM", &TGenericGF::DataMatrixField, 255, 30},
                      BlockCase{"GF16", &TGenericGF::Gf16Field, 15, 6}),
    [](const ::testing::TestParamInfo<BlockCase> &info) {
      // Test names may hold only letters, digits and underscores and must be unique, so the
      // printed form with its space and slash can't be used. The prefix keeps the two 70/18 cases
      // apart.
      return std::string(info.param.name) + "_" + std::to_string(info.param.total) + "_" +
             std::to_string(info.param.twoS);
    });

TEST(ReedSolomonDecoder, ErrorFreeBlockIsLeftUntouched) {
  const TGenericGF &f = TGenericGF::QrField();
  std::mt19937 rng(3);
  // 16 data and 10 check codewords make a block of 26.
  const std::vector<int32_t> block = encode(f, randomData(rng, 16, 256), 10);
  std::vector<int32_t> received = block;
  EXPECT_TRUE(TReedSolomonDecoder(f).decode(received, 10));
  EXPECT_EQ(received, block);
}

TEST(ReedSolomonDecoder, ErrorLocatedBeforeTheBlockStartFails) {
  // A shortened block: a codeword of the full-length (255) code whose error
  // sits at a position the 26-codeword block does not contain. Build it by
  // adding a single-term error at degree 30 (outside degrees 0..25): the
  // syndromes then locate an error at position -5.
  const TGenericGF &f = TGenericGF::QrField();
  std::mt19937 rng(5);
  std::vector<int32_t> received = encode(f, randomData(rng, 16, 256), 10);
  // Syndromes of e*x^30 equal those of the reduced polynomial e*x^30 mod g,
  // a correction pattern of degree < 10 that the block can carry.
  IGenericGFPolyPtr generator = f.One();
  // The roots start at alpha^0 because the generator base of the QR field is 0, so this is the
  // generator that encode uses.
  for (int32_t i = 0; i < 10; ++i)
    generator = generator->multiply(TGenericGFPoly::Create(f, {1, f.exp(i)}));
  // Element 1 of the division result is the remainder. The coefficient 77 has to be non-zero, or
  // there would be no error to locate.
  const IGenericGFPolyPtr pattern = f.buildMonomial(30, 77)->divide(generator)[1];
  const std::vector<int32_t> &pc = pattern->coefficients();
  // The pattern is aligned to the end of the block, where the low degrees are, because it may have
  // fewer than ten coefficients.
  for (size_t i = 0; i < pc.size(); ++i)
    received[received.size() - pc.size() + i] ^= pc[i];
  EXPECT_FALSE(TReedSolomonDecoder(f).decode(received, 10));
}

TEST(ReedSolomonDecoder, InvalidInputGivesFalseWithoutThrowing) {
  const TReedSolomonDecoder decoder(TGenericGF::QrField());
  std::vector<int32_t> empty;
  EXPECT_FALSE(decoder.decode(empty, 2));
  // Elements of this field run from 0 to 255, so 300 is refused, and so is -2 below.
  std::vector<int32_t> outOfField{1, 2, 300, 4};
  EXPECT_FALSE(decoder.decode(outOfField, 2));
  std::vector<int32_t> negative{1, -2, 3, 4};
  EXPECT_FALSE(decoder.decode(negative, 2));
  // The ten codewords are valid elements, so only the number of check codewords, 257, can be the
  // reason for the refusal.
  std::vector<int32_t> tooManyRoots(10, 1);
  EXPECT_FALSE(decoder.decode(tooManyRoots, 257));
}

TEST(ReedSolomonDecoder, SharedFieldIsUsableFromManyThreads) {
  // The shared Zero/One polynomials are handed out to every thread; with
  // ASan/TSan builds this also checks their reference counting.
  const TGenericGF &f = TGenericGF::DataMatrixField();
  std::vector<std::thread> threads;
  // Each thread has its own counter, so no two threads write to the same element.
  std::vector<int> failures(4, 0);
  for (int k = 0; k < 4; ++k) {
    // k is captured by value because the loop changes it while the threads run. The references
    // stay valid because all threads are joined before the function ends.
    threads.emplace_back([&f, &failures, k] {
      std::mt19937 rng(static_cast<unsigned>(100 + k));
      const TReedSolomonDecoder decoder(f);
      for (int trial = 0; trial < 200; ++trial) {
        const std::vector<int32_t> original = encode(f, randomData(rng, 40, 256), 20);
        std::vector<int32_t> received = original;
        // Ten errors are the most that 20 check codewords can correct, so every trial goes through
        // the full search.
        corrupt(rng, received, 10, 256);
        if (!decoder.decode(received, 20) || received != original)
          ++failures[static_cast<size_t>(k)];
      }
    });
  }
  // The counters may be read only after the joins, and destroying a thread that is still joinable
  // would end the program.
  for (auto &th : threads)
    th.join();
  EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
