#pragma once

#include <random>

// A random-number generator; a draw includes both ends, each value equally likely.
class Random {
public:
    Random() : m_engine(std::random_device{}()) {}
    explicit Random(unsigned seed) : m_engine(seed) {}

    // With the ends the wrong way round the draw still falls between the two.
    int between(int a, int b)
    {
        if (a > b)
            std::swap(a, b);
        return std::uniform_int_distribution<int>(a, b)(m_engine);
    }

private:
    std::mt19937 m_engine;
};
