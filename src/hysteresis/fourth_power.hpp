#pragma once
// u⁴ with exactly the bits of std::pow(u, 4.0), at a fraction of its cost.
//
// The branch residual fixes u⁴ as the platform's pow(u, 4.0) returns it, and
// a root search evaluates it about ten times an update. pow's result is not
// always the correctly rounded u⁴, but it is wherever no other double lies
// within pow's worst-case error of the exact value. Where the C library
// documents that error, we form u⁴ from error-free products instead, find how
// far the exact value lies from the nearest midpoint between two doubles, and
// return the correctly rounded value only where that proves it is pow's;
// everywhere else we call pow.
//
// The margin. The C library's pow documents a worst case of 0.54 ulp, the
// error of its exp (0.511 ulp) plus that of its log scaled by |y log x|; for
// y = 4 and the range below, |y log x| < 560, which keeps the sum under
// 0.54 ulp even without fused multiply-add. Let r be the double nearest u⁴,
// not a power of two, and |u⁴ - r| < 0.46 ulp. Then u⁴ lies in r's binade,
// every other double lies more than 0.54 ulp from it, and pow(u, 4.0) can
// only be r. We take r when our estimate puts u⁴ within 0.45 ulp of r, that
// is at least 0.05 ulp from a midpoint: the estimate errs by less than 2^-48
// ulp, and the extra 0.01 ulp would still hold for a pow erring by 0.55 ulp.
// About one argument in ten falls back to pow.
//
// The estimate. u·u = s + s_lo and s·s = p + p_lo exactly (error-free
// products), so u⁴ = p + p_lo + 2·s·s_lo + s_lo². e = p_lo + 2·s·s_lo in
// double precision errs by less than 2^-50 ulp(p), |s_lo²| is below 2^-52
// ulp(p), and p + e = r + t exactly (Fast2Sum, |e| < 3 ulp(p) ≤ |p|). Outside
// 2^-200 ≤ |u| ≤ 2^200 (zero, subnormal, overflowing, infinite or NaN
// arguments among them) some product would underflow or overflow: pow.
//
// Both error-free products, Dekker's splitting and the fused multiply-add,
// are exact, so either gives the same bits; the faster is chosen where the
// processor has it (fourth_power.cpp). Where no worst case can be cited (the
// Windows build among them) fourth_power is pow itself.
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__GLIBC__) && !defined(_WIN32) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 28))
#define DAMPMATCH_FOURTH_POWER_FROM_PRODUCTS 1
#if defined(__x86_64__) && defined(__GNUC__)
#define DAMPMATCH_FOURTH_POWER_FUSED 1
#endif
#endif

// a·a = square + error, exactly, by Dekker's splitting into 26-bit halves.
struct SplitProduct {
    static double square(double a, double& error) {
        const double square = a * a;
        const double spread = 134217729.0 * a;  // 2^27 + 1
        const double high = spread - (spread - a);
        const double low = a - high;
        error = ((high * high - square) + (high * low + low * high)) + low * low;
        return square;
    }
};

#if defined(DAMPMATCH_FOURTH_POWER_FUSED)
// The same, by one fused multiply-add. Only code built for such processors
// inlines it: a caller marked with the same target and flattened (as the
// branch's root search is) takes it in whole, with everything between.
struct FusedProduct {
    __attribute__((target("fma"))) static double square(double a, double& error) {
        const double square = a * a;
        error = __builtin_fma(a, a, -square);
        return square;
    }
};
#endif

// The double nearest u⁴, in `value`, when the estimate proves it is what
// pow(u, 4.0) returns; false when only pow can tell.
template <class Product>
inline bool proven_fourth_power(double u, double& value) {
#if defined(DAMPMATCH_FOURTH_POWER_FROM_PRODUCTS)
    const double magnitude = std::fabs(u);
    if (!(magnitude >= 0x1p-200 && magnitude <= 0x1p200)) return false;
    double s_lo;
    const double s = Product::square(u, s_lo);
    double p_lo;
    const double p = Product::square(s, p_lo);
    const double e = p_lo + (s + s) * s_lo;
    const double r = p + e;
    const double t = (p - r) + e;
    std::uint64_t bits;
    std::memcpy(&bits, &r, sizeof bits);
    // ulp(r) = 2^(exponent - 52), a normal double throughout this range.
    const std::uint64_t ulp_bits = (bits & 0x7FF0000000000000u) - (std::uint64_t{52} << 52);
    double ulp;
    std::memcpy(&ulp, &ulp_bits, sizeof ulp);
    const bool power_of_two = (bits & 0x000FFFFFFFFFFFFFu) == 0;
    value = r;
    return !power_of_two && std::fabs(t) <= 0.45 * ulp;
#else
    (void)u;
    (void)value;
    return false;
#endif
}

template <class Product>
inline double fourth_power_by(double u) {
    double value;
    return proven_fourth_power<Product>(u, value) ? value : std::pow(u, 4.0);
}

// The portable form, for code that runs on any processor.
inline double fourth_power(double u) { return fourth_power_by<SplitProduct>(u); }

// Whether fused multiply-add code may run here; decided once, at load time.
bool fused_multiply_add_available();

// fourth_power and proven_fourth_power with each product form, out of line,
// for the tests that compare them with pow. The fused forms may be called
// only where fused_multiply_add_available().
double fourth_power_split(double u);
double fourth_power_fused(double u);
bool proven_fourth_power_split(double u, double& value);
bool proven_fourth_power_fused(double u, double& value);
