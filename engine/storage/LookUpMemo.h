#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

// The last values looked up in one table, so that the language detector's
// repeated look-ups skip the key-value store: a table of fixed size where a
// key has one place and a new key takes the place of the old one. No
// look-up ever costs more than one comparison, and nothing is dropped in
// bulk. Safe to share between threads.
class LookUpMemo
{
public:
    // `places` is rounded up to a power of two: the most it grows to. A few
    // are made at the first add(), four times as many whenever an eighth
    // are used (a fuller table would lose keys to each other).
    explicit LookUpMemo(std::size_t places);

    // True with the value when the key is known.
    bool find(const std::string& key, double& value) const;
    void add(const std::string& key, double value);
    // Forgets every key and gives its memory back.
    void clear();

private:
    struct Place
    {
        bool used = false;
        std::string key;
        double value = 0.0;
    };

    std::size_t placeOf(const std::string& key) const;
    // Moves the keys into a table four times as large (under the lock).
    void grow();

    mutable std::mutex access;
    std::vector<Place> places;
    std::size_t wanted;
    std::size_t mask = 0;
    std::size_t used = 0;
};
