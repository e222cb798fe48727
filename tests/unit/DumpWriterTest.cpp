/*
 * Checks the dump writer's number formatting against snprintf, which serves as the reference for
 * both fixed-point and integer columns. Both random generators have fixed seeds, so a failing
 * value comes up again on the next run.
 */
#include "song/DumpWriter.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <string>

namespace {

std::string fixed3(double value, int width) {
    char text[512];
    char* end = DumpWriter::fixed(text, value, 3, width);
    return std::string(text, end);
}

// The hand-made "%7.3f" must round exactly as printf does, ties and signs included.
TEST(DumpWriterTest, FixedMatchesPrintf) {
    std::vector<double> values = {0.0,     -0.0,    0.0005,   0.0015, 0.0625,   -0.0625,   2.0625,
                                  0.9995,  -0.9995, 999.9995, 1e-300, -1e-4,    123.4565,  1e14,
                                  9.99e14, 1.5e15,  1e300,    -1e300, INFINITY, -INFINITY, NAN};
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    for (int i = 0; i < 100000; ++i) {
        values.push_back(wide(random));
        // Dividing by 16000 reaches values half-way between two thousandths: 1000 / 16000 is
        // 0.0625, exactly between 0.062 and 0.063.
        values.push_back(double(random() % 2000000) / 16000.0); // many exact ties
        values.push_back(std::ldexp(double(random() % 1000000), -int(random() % 60)));
    }
    for (double value : values) {
        char expected[512];
        std::snprintf(expected, sizeof expected, "%7.3f", value);
        // Comparing text rather than numbers lets NAN match and catches a lost sign, as in
        // "-0.000" for -1e-4.
        ASSERT_EQ(fixed3(value, 7), expected) << value;
    }
}

TEST(DumpWriterTest, IntegersMatchPrintf) {
    std::mt19937_64 random(8);
    std::vector<int64_t> values = {0, 1, -1, 9, 10, 99, 100, 9999, 10000, INT32_MAX, INT32_MIN};
    // The random shift spreads the values over all lengths; shifts above 32 leave no negative
    // ones.
    for (int i = 0; i < 100000; ++i)
        values.push_back(int32_t(random() >> (random() % 64)));
    for (int64_t value : values) {
        char expected[64], got[64];
        std::snprintf(expected, sizeof expected, "%7d|%8x", int(value), unsigned(value));
        // Each call returns the end of its text, where the next one continues.
        char* p = DumpWriter::decimal(got, int32_t(value), 7);
        *p++ = '|';
        p = DumpWriter::hex(p, uint32_t(value), 8);
        ASSERT_EQ(std::string(got, p), expected) << value;
    }
}

} // namespace
