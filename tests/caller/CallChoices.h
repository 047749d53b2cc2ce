#ifndef GAMEPLAY_CALLER_CALLCHOICES_H_
#define GAMEPLAY_CALLER_CALLCHOICES_H_

#include <cstddef>
#include <cstdint>

namespace gameplay
{
namespace caller
{

/** Where a program writer takes its choices from. */
class CallChoices
{
public:
    virtual ~CallChoices() = default;

    /** A number below count (0 when count is 0 or 1). */
    virtual size_t below(size_t count) = 0;

    /** Whether the choices have run out (the end of a byte string): the writer then ends the program. */
    virtual bool exhausted() const { return false; }

    /** True with a chance of percent in a hundred. */
    bool percent(size_t percent) { return below(100) < percent; }
};

/** Choices from a seed (splitmix64): a seed gives the same choices on every machine. */
class SeededChoices : public CallChoices
{
public:
    explicit SeededChoices(uint64_t seed) : _state(seed) {}

    size_t below(size_t count) override
    {
        if (count <= 1)
            return 0;
        _state += 0x9e3779b97f4a7c15ull;
        uint64_t z = _state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return static_cast<size_t>(z % count);
    }

private:
    uint64_t _state;
};

/** Choices read from bytes (a fuzzer's input), two at a time; once they run out every choice is 0. */
class ByteChoices : public CallChoices
{
public:
    ByteChoices(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    size_t below(size_t count) override
    {
        if (_at >= _size)
        {
            _at = _size + 1;
            return 0;
        }
        size_t value = _data[_at++];
        if (_at < _size)
            value = value << 8 | _data[_at++];
        return count <= 1 ? 0 : value % count;
    }

    bool exhausted() const override { return _at > _size; }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

}
}

#endif
