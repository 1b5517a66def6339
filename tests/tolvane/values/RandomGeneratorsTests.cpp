/*
 * Checks the generators behind the random draws, and the copying of array elements into raw bytes.
 * The two pseudo-random generators are compared with known outputs, then copied and used as the
 * platform's source to show that equal state gives equal streams. DevRandom cannot be predicted,
 * so its tests look at what can be observed: how many bytes it takes from a pipe, which bytes it
 * overwrites, and when its shared descriptor is closed.
 */
#include "tolvane/values/ArrayData.hpp"
#include "tolvane/values/DevRandom.hpp"
#include "tolvane/values/MersenneTwister.hpp"
#include "tolvane/values/Xoshiro.hpp"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

namespace {

// Takes the generator by reference, so the words are used up and a later call continues the stream
// where this one stopped.
template <class G>
std::vector<std::uint64_t> take(G& generator, int count) {
    std::vector<std::uint64_t> out;
    for (int i = 0; i < count; ++i)
        out.push_back(generator.next());
    return out;
}

TEST(Xoshiro, ReproducesTheReferenceOutputs) {
    // Only the second state word feeds the output: 2 * 5 = 10, rotated left by 7 is 1280, times 9
    // is 11520. The step then turns that word into 2 ^ (3 ^ 1) = 0, which is why the second output
    // is 0.
    tz::Xoshiro generator(1, 2, 3, 4);
    EXPECT_EQ(take(generator, 3), (std::vector<std::uint64_t>{11520, 0, 1509978240}));
}

TEST(MersenneTwister, ReproducesTheReferenceOutputs) {
    tz::MersenneTwister generator(5489);
    EXPECT_EQ(take(generator, 3),
              (std::vector<std::uint64_t>{14514284786278117030ULL, 4620546740167642908ULL,
                                          13109570281517897720ULL}));
}

TEST(MersenneTwister, ReferenceOutputAfterSeveralRegenerations) {
    // The 1000th output of the published MT19937-64 for seed 5489, which the standard library
    // engine also reproduces: it covers the regeneration after every 312 outputs.
    tz::MersenneTwister generator(5489);
    std::uint64_t value = 0;
    // After the loop, value holds the 10000th output. As 32 * 312 = 9984, it comes from the 33rd
    // block, so an error in regenerating the state has had many blocks in which to spread.
    for (int i = 0; i < 10000; ++i)
        value = generator.next();
    EXPECT_EQ(value, 9981545732273789042ULL);
}

// A copy has to own its state. The original and its copy are drawn from separately, so shared
// state would make the second list continue the first instead of repeating it.
TEST(PseudoRandomGenerators, ACopyRepeatsTheStream) {
    tz::Xoshiro xoshiro(0x9E3779B97F4A7C15ULL, 7, 11, 13);
    tz::MersenneTwister twister(42);
    take(xoshiro, 5);
    take(twister, 400); // past one regeneration
    tz::Xoshiro xoshiroCopy = xoshiro;
    tz::MersenneTwister twisterCopy = twister;
    EXPECT_EQ(take(xoshiro, 50), take(xoshiroCopy, 50));
    // The copy is made 88 words into the second block. 700 more words cross two block ends, so the
    // copied index matters as well as the copied state.
    EXPECT_EQ(take(twister, 700), take(twisterCopy, 700));
}

// Both sources start from the same state, so the bounded draws must agree, including any words
// they reject and draw again. Each override ends with its block, before the other generator takes
// over.
TEST(PseudoRandomGenerators, DriveThePlatformDraws) {
    tz::Xoshiro a(1, 2, 3, 4);
    tz::Xoshiro b(1, 2, 3, 4);
    std::vector<std::int64_t> first, second;
    {
        plat::ScopedRandomOverride use(a);
        for (int i = 0; i < 20; ++i)
            first.push_back(plat::randomInRange<std::int64_t>(0, 1000));
    }
    {
        plat::ScopedRandomOverride use(b);
        for (int i = 0; i < 20; ++i)
            second.push_back(plat::randomInRange<std::int64_t>(0, 1000));
    }
    EXPECT_EQ(first, second);
}

// Default construction seeds from the device, so two instances are practically certain to differ.
TEST(PseudoRandomGenerators, DeviceSeedingGivesDifferentStreams) {
    tz::Xoshiro x1, x2;
    EXPECT_NE(x1.state, x2.state);
    tz::MersenneTwister m1, m2;
    // An index of 312 marks the block as used up, so the first next() regenerates before it hands
    // out a word. This has to be checked before take() moves the index.
    EXPECT_EQ(m1.index, 312);
    EXPECT_NE(take(m1, 4), take(m2, 4));
}

TEST(DevRandom, EmptyBufferReadsNothingAndAValueReadsItsSize) {
    // A pipe in place of the device shows what was taken: every byte left stays in it, and an
    // empty, non-blocking pipe would make any read of nothing fail (and stop the program).
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK), 0);
    tz::DevRandom device;
    // The FileDescriptor now owns the read end and closes it with its last holder, so the test
    // itself closes only the write end.
    device.fd = std::make_shared<tz::DevRandom::FileDescriptor>(ends[0]);
    device.randomizeBuffer({});

    ASSERT_EQ(::write(ends[1], "abcdefghij", 10), 10);
    device.randomizeBuffer({});
    std::uint8_t one = 0;
    // The reads take 1 byte, then 8, and leave exactly one of the ten. Buffering ahead, or
    // rounding a read up to a whole word, would change what is left in the pipe.
    device.randomizeValue(one);
    EXPECT_EQ(one, 'a');
    std::uint64_t word = 0;
    device.randomizeValue(word);
    EXPECT_EQ(word, 0x6968676665646362u) << "bcdefghi, little-endian";
    char rest[4] = {};
    EXPECT_EQ(::read(ends[0], rest, sizeof rest), 1);
    EXPECT_EQ(rest[0], 'j');
    ::close(ends[1]);
}

// First checks that all 8 bytes of a word get written, then that a write to a one-byte value stays
// within it.
TEST(DevRandom, RandomizeValueOverwritesEveryByte) {
    tz::DevRandom device;
    // Each byte stays at its start value with probability 1/256 per round; 8 rounds make a
    // byte that is never overwritten show up almost surely.
    std::array<bool, 8> changed{};
    for (int round = 0; round < 8; ++round) {
        // Reset in each round, so that a non-zero byte proves a write in this round.
        std::uint64_t value = 0;
        device.randomizeValue(value);
        for (int i = 0; i < 8; ++i)
            changed[i] = changed[i] || ((value >> (8 * i)) & 0xFF) != 0;
    }
    for (bool c : changed)
        EXPECT_TRUE(c);

    struct Guarded {
        std::uint8_t value;
    };
    // The neighbours on both sides act as guards: a write longer than the one-byte value would
    // show up in them. The loop goes on while the middle byte is 0, because 0 is also a valid
    // random byte.
    std::array<Guarded, 3> guarded{};
    for (int round = 0; round < 64 && guarded[1].value == 0; ++round)
        device.randomizeValue(guarded[1]);
    EXPECT_NE(guarded[1].value, 0);
    EXPECT_EQ(guarded[0].value, 0);
    EXPECT_EQ(guarded[2].value, 0);
}

// The descriptor number is kept in a plain int, so that it can still be queried once the objects
// are gone.
TEST(DevRandom, CopiesShareTheDescriptorUntilTheLastGoesAway) {
    int descriptor = -1;
    {
        tz::DevRandom first;
        descriptor = first.fd->value;
        {
            tz::DevRandom copy = first;
            EXPECT_EQ(copy.fd, first.fd);
            copy.next();
        }
        // F_GETFD succeeds only on an open descriptor, so destroying the copy must not have closed
        // it. After the outer block the same call has to fail with EBADF.
        EXPECT_NE(::fcntl(descriptor, F_GETFD), -1);
        first.next();
    }
    errno = 0;
    EXPECT_EQ(::fcntl(descriptor, F_GETFD), -1);
    EXPECT_EQ(errno, EBADF);
}

// Calls next() through the base class, as the platform draws do. Four equal 64-bit words would by
// chance have a probability of 2^-192, so equality would mean that nothing is being read.
TEST(DevRandom, NextThroughTheGenericInterface) {
    tz::DevRandom device;
    plat::RandomNumberGenerator& generic = device;
    std::vector<std::uint64_t> words;
    for (int i = 0; i < 4; ++i)
        words.push_back(generic.next());
    EXPECT_FALSE(words[0] == words[1] && words[1] == words[2] && words[2] == words[3]);
}

// The bytes are the elements' own memory, here little-endian: 258 = 0x0102 becomes 02 01. Two
// doubles give 2 * 8 = 16 bytes.
TEST(ArrayData, CopiesTheElementBytesInOrder) {
    const std::vector<std::uint16_t> values{1, 258};
    EXPECT_EQ(tz::makeData(values), (plat::Data{0x01, 0x00, 0x02, 0x01}));
    EXPECT_TRUE(tz::makeData(std::vector<double>{}).isEmpty());
    EXPECT_EQ(tz::makeData(std::vector<double>{1.0, 2.0}).size(), 16u);
}

} // namespace
