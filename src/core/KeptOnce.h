#pragma once
// Values that every device of a model or interface has alike (channel item tables, alarm kinds,
// flag descriptions): each distinct one is kept once, for the program's life, and every holder
// refers to it, so that a device keeps only what is its own. T is ordered (operator<).

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <utility>

namespace ovd {

template <class T>
const T& KeptOnce(T value)
{
    static std::mutex guard;
    static std::set<T> kept;
    const std::lock_guard lock(guard);
    return *kept.insert(std::move(value)).first;
}

// The same, by number, for holders of which a device has hundreds: a number takes 32 bits where
// a reference takes 64. Number 0 is T{} and is never kept. A number is read without a lock: the
// slot it names was written before the number was handed out, and never moves.
template <class T>
class TKeptNumbers {
public:
    static std::uint32_t NumberOf(T value)
    {
        if (!(value < T{}) && !(T{} < value))
            return 0;
        TKept& kept = Kept();
        const std::lock_guard lock(kept.Guard);
        const auto [at, added] = kept.Numbers.try_emplace(std::move(value), 0);
        if (added) {
            const std::uint32_t number = kept.Count + 1;
            if (number >= kChunkCount * kChunkSize) {
                kept.Numbers.erase(at);
                throw std::length_error("Too many distinct values kept");
            }
            std::atomic<const T*>* chunk = sChunks[number / kChunkSize].load(std::memory_order_relaxed);
            if (!chunk) {
                chunk = new std::atomic<const T*>[kChunkSize];
                sChunks[number / kChunkSize].store(chunk, std::memory_order_release);
            }
            chunk[number % kChunkSize].store(&at->first, std::memory_order_release);
            at->second = number;
            kept.Count = number;
        }
        return at->second;
    }

    static const T& At(std::uint32_t number)
    {
        static const T kNone{};
        if (number == 0)
            return kNone;
        const std::atomic<const T*>* chunk = sChunks[number / kChunkSize].load(std::memory_order_acquire);
        return *chunk[number % kChunkSize].load(std::memory_order_acquire);
    }

private:
    static constexpr std::uint32_t kChunkSize = 1024;
    static constexpr std::uint32_t kChunkCount = 4096;

    struct TKept {
        std::mutex Guard;
        std::map<T, std::uint32_t> Numbers;
        std::uint32_t Count = 0;
    };
    static TKept& Kept()
    {
        // Never freed: holders that go after the statics still read their values.
        static auto* kept = new TKept;
        return *kept;
    }

    // Zero until first used, and never destroyed.
    static inline std::array<std::atomic<std::atomic<const T*>*>, kChunkCount> sChunks{};
};

}  // namespace ovd
