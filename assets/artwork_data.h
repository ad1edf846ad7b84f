// The table that tools/artmaker generates (artwork_data.cpp in the build tree): each embedded
// picture's name and its PNG bytes.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace brikx::artwork::data {

struct Picture {
    std::string_view name;
    const unsigned char* bytes;
    std::size_t size;
};

extern const std::span<const Picture> kPictures;

}  // namespace brikx::artwork::data
