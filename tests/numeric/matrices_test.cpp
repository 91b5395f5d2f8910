// Matrix routines: element-wise operations, transposition and products.
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "numeric/numeric.h"
#include "numeric_test_support.h"
#include "reference_order.h"

namespace NumericTests {
namespace {

class MatrixTest : public NumericTest {};

// A 3 x 2 matrix stored with leading dimension 4; columns 2 and 3 hold the
// sentinel, which no routine may touch.
std::vector<double> Padded(std::initializer_list<double> rowsOfTwo) {
  std::vector<double> m(12, kSentinel);
  int k = 0;
  for (double v : rowsOfTwo) m[(k / 2) * 4 + k % 2] = v, ++k;
  return m;
}

TEST_F(MatrixTest, RowWiseRoutinesStayWithinTheirColumns) {
  const std::vector<double> a = Padded({1, 2, 3, 4, 5, 6});
  const std::vector<double> b = Padded({10, 20, 30, 40, 50, 60});
  struct Case {
    const char* name;
    void (*run)(double* c, const double* a, const double* b);
    std::vector<double> expected;
  } cases[] = {
      {"KFILLM", [](double* c, const double*, const double*) { KFILLM(c, 7, 3, 2, 4); }, Padded({7, 7, 7, 7, 7, 7})},
      {"COPYM", [](double* c, const double* x, const double*) { COPYM(c, x, 3, 2, 4, 4); }, Padded({1, 2, 3, 4, 5, 6})},
      {"KXM", [](double* c, const double* x, const double*) { KXM(c, -2, x, 3, 2, 4, 4); },
       Padded({-2, -4, -6, -8, -10, -12})},
      {"MADDM", [](double* c, const double* x, const double* y) { MADDM(c, x, y, 3, 2, 4, 4, 4); },
       Padded({11, 22, 33, 44, 55, 66})},
      {"MSUBM", [](double* c, const double* x, const double* y) { MSUBM(c, y, x, 3, 2, 4, 4, 4); },
       Padded({9, 18, 27, 36, 45, 54})},
  };
  for (const Case& t : cases) {
    std::vector<double> c(12, kSentinel);
    t.run(c.data(), a.data(), b.data());
    EXPECT_EQ(t.expected, c) << t.name;
  }
}

TEST_F(MatrixTest, DifferentLeadingDimensions) {
  // Source 2 x 3 with ld 5, destination with ld 3 (no gap), sum with ld 4.
  const std::vector<double> src{1, 2, 3, kSentinel, kSentinel, 4, 5, 6, kSentinel, kSentinel};
  std::vector<double> dst(6, 0);
  COPYM(dst.data(), src.data(), 2, 3, 3, 5);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}), dst);
  std::vector<double> sum(8, kSentinel);
  MADDM(sum.data(), dst.data(), src.data(), 2, 3, 4, 3, 5);
  EXPECT_EQ((std::vector<double>{2, 4, 6, kSentinel, 8, 10, 12, kSentinel}), sum);
}

TEST_F(MatrixTest, FillCopiesTheBitsOfK) {
  SKIP_WITHOUT_X87();
  for (double k : {-0.0, SignallingNaN()}) {
    std::vector<double> a(6, kSentinel);
    EXPECT_EQ(FpTrap::None, ExpectFpTrap([&] { KFILLM(a.data(), k, 2, 2, 3); }));
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(Bits(k), Bits(a[i * 3])) << k;
      EXPECT_EQ(Bits(k), Bits(a[i * 3 + 1])) << k;
      EXPECT_EQ(kSentinel, a[i * 3 + 2]) << k;
    }
  }
}

TEST_F(MatrixTest, TransposeCopiesRowsIntoColumns) {
  // A is 2 x 3 with ld 4; B is 3 x 2 with ld 3.
  const std::vector<double> a{1, 2, 3, kSentinel, 4, 5, 6, kSentinel};
  std::vector<double> b(9, kSentinel);
  TRANSPM(b.data(), a.data(), 2, 3, 3, 4);
  EXPECT_EQ((std::vector<double>{1, 4, kSentinel, 2, 5, kSentinel, 3, 6, kSentinel}), b);

  // Empty matrices leave B alone.
  std::vector<double> untouched(9, kSentinel);
  TRANSPM(untouched.data(), a.data(), 0, 3, 3, 4);
  TRANSPM(untouched.data(), a.data(), 2, 0, 3, 4);
  EXPECT_EQ(std::vector<double>(9, kSentinel), untouched);
}

TEST_F(MatrixTest, TransposeInPlace) {
  // 3 x 3 in a 3 x 5 array: the diagonal and columns 3-4 stay.
  std::vector<double> a{1, 2, 3, -1, -2, 4, 5, 6, -3, -4, 7, 8, 9, -5, -6};
  TRANSPM(a.data(), a.data(), 3, 3, 5, 5);
  EXPECT_EQ((std::vector<double>{1, 4, 7, -1, -2, 2, 5, 8, -3, -4, 3, 6, 9, -5, -6}), a);

  // The same storage with different shapes cannot be transposed in place;
  // the matrix is left as it was.
  std::vector<double> b{1, 2, 3, 4, 5, 6};
  TRANSPM(b.data(), b.data(), 2, 3, 3, 3);
  TRANSPM(b.data(), b.data(), 3, 2, 2, 2);
  EXPECT_EQ((std::vector<double>{1, 2, 3, 4, 5, 6}), b);
}

TEST_F(MatrixTest, ProductsOfSmallMatrices) {
  // A 2 x 3, B 3 x 2, both padded to ld 4; C padded to ld 3.
  const std::vector<double> a{1, 2, 3, kSentinel, 4, 5, 6, kSentinel};
  const std::vector<double> b{7, 8, kSentinel, kSentinel, 9, 10, kSentinel, kSentinel, 11, 12, kSentinel, kSentinel};
  std::vector<double> c(6, kSentinel);
  MXM(c.data(), a.data(), b.data(), 2, 3, 2, 3, 4, 4);
  EXPECT_EQ((std::vector<double>{58, 64, kSentinel, 139, 154, kSentinel}), c);

  // A times A^T through MXMT.
  std::vector<double> g(6, kSentinel);
  MXMT(g.data(), a.data(), a.data(), 2, 3, 2, 3, 4, 4);
  EXPECT_EQ((std::vector<double>{14, 32, kSentinel, 32, 77, kSentinel}), g);

  const std::array<double, 3> x{1, -1, 2};
  std::array<double, 3> y{kSentinel, kSentinel, kSentinel};
  MXV(y.data(), a.data(), x.data(), 2, 3, 4);
  EXPECT_EQ((std::array<double, 3>{5, 11, kSentinel}), y);
}

TEST_F(MatrixTest, ProductsWithAnEmptyInnerDimensionAreZero) {
  const std::vector<double> a(4, 1);
  std::vector<double> c(4, kSentinel);
  MXM(c.data(), a.data(), a.data(), 2, 0, 2, 2, 2, 2);
  EXPECT_EQ(std::vector<double>(4, 0), c);
  std::vector<double> t(4, kSentinel);
  MXMT(t.data(), a.data(), a.data(), 2, 0, 2, 2, 2, 2);
  EXPECT_EQ(std::vector<double>(4, 0), t);
  std::vector<double> v(2, kSentinel);
  MXV(v.data(), a.data(), a.data(), 2, 0, 2);
  EXPECT_EQ(std::vector<double>(2, 0), v);

  // Negative dimensions write nothing.
  std::vector<double> n(4, kSentinel);
  MXM(n.data(), a.data(), a.data(), 2, -1, 2, 2, 2, 2);
  MXM(n.data(), a.data(), a.data(), -2, 2, 2, 2, 2, 2);
  MXMT(n.data(), a.data(), a.data(), 2, 2, -2, 2, 2, 2);
  MXV(n.data(), a.data(), a.data(), 2, -1, 2);
  EXPECT_EQ(std::vector<double>(4, kSentinel), n);
}

// The tiled products against one extended dot product per element, on
// shapes that end inside and across every tile boundary (4 columns, 256
// inner indices, 64 rows), with padded leading dimensions.
TEST_F(MatrixTest, TiledProductsAreBitIdenticalToOneDotProductPerElement) {
  SKIP_WITHOUT_X87();
  std::mt19937_64 rng(61);
  struct Shape {
    int rows, inner, cols;
  } shapes[] = {{1, 1, 1}, {3, 5, 7}, {5, 1, 6}, {64, 256, 4}, {65, 257, 9}, {130, 513, 11}, {7, 600, 3}};
  for (const Shape& s : shapes) {
    const int lda = s.inner + 3, ldb = s.cols + 2, ldbt = s.inner + 1, ldc = s.cols + 1;
    const std::vector<double> a = RandomMatrix(rng, s.rows, s.inner, lda);
    const std::vector<double> b = RandomMatrix(rng, s.inner, s.cols, ldb);
    const std::vector<double> bt = RandomMatrix(rng, s.cols, s.inner, ldbt);

    std::vector<double> expected(static_cast<std::size_t>(s.rows) * ldc, kSentinel), actual = expected;
    Reference::Product(expected.data(), a.data(), b.data(), s.rows, s.inner, s.cols, ldc, lda, ldb, false);
    MXM(actual.data(), a.data(), b.data(), s.rows, s.inner, s.cols, ldc, lda, ldb);
    SCOPED_TRACE(::testing::Message() << s.rows << "x" << s.inner << "x" << s.cols);
    ExpectSameBits(expected, actual);

    std::fill(expected.begin(), expected.end(), kSentinel);
    std::fill(actual.begin(), actual.end(), kSentinel);
    Reference::Product(expected.data(), a.data(), bt.data(), s.rows, s.inner, s.cols, ldc, lda, ldbt, true);
    MXMT(actual.data(), a.data(), bt.data(), s.rows, s.inner, s.cols, ldc, lda, ldbt);
    ExpectSameBits(expected, actual);

    // MXV is the product with a single column.
    std::vector<double> x = RandomMatrix(rng, 1, s.inner, s.inner);
    std::vector<double> y(s.rows + 1, kSentinel), z(s.rows + 1, kSentinel);
    Reference::Product(y.data(), a.data(), x.data(), s.rows, s.inner, 1, 1, lda, 1, false);
    MXV(z.data(), a.data(), x.data(), s.rows, s.inner, lda);
    ExpectSameBits(y, z);
  }
}

TEST_F(MatrixTest, ProductAgreesWithReferenceBlas) {
  std::mt19937_64 rng(7);
  const int m = 37, k = 300, n = 41;
  const std::vector<double> a = RandomMatrix(rng, m, k, k);
  const std::vector<double> b = RandomMatrix(rng, k, n, n);
  std::vector<double> c(m * n);
  MXM(c.data(), a.data(), b.data(), m, k, n, n, k, n);
  // Row-major C = A B is column-major C^T = B^T A^T.
  std::vector<double> ref(m * n);
  const double one = 1, zero = 0;
  dgemm_("N", "N", &n, &m, &k, &one, b.data(), &n, a.data(), &k, &zero, ref.data(), &n, 1, 1);
  for (int i = 0; i < m * n; ++i) EXPECT_NEAR(ref[i], c[i], 1e-13 * k) << i;
}

}  // namespace
}  // namespace NumericTests
