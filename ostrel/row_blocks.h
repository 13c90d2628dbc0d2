// How the vector paths cover a row of items (packed bytes to expand, or
// groups of eight elements to pack): whole blocks from the start, two a
// pass, and one more where a whole one is left; then, where more than half
// a block is left, the row's last block, which covers some items again;
// otherwise units, the last of them the row's last unit.  Items covered
// twice get the same values twice.  A row of fewer items than a unit is
// not covered at all, and left to the caller's plain way.
#pragma once

#include <cstddef>

// Calls `block` and `unit` with the first item each covers; returns how
// many items are covered: all of them, or none.  A vector path passes
// lambdas, which do not share its target attribute: it is marked
// `flatten`, so that they and its block and unit functions are inlined
// into it, where its instructions are allowed.
template <std::size_t block_items, std::size_t unit_items, typename Block, typename Unit>
inline std::size_t cover_row(std::size_t count, Block block, Unit unit) {
    if (count < unit_items) return 0;
    std::size_t i = 0;
    if (count >= block_items) {
        // Two blocks a pass, which halves the loop's own instructions.
        i = count - count % (2 * block_items);
        for (std::size_t j = 0; j != i; j += 2 * block_items) {
            block(j);
            block(j + block_items);
        }
        if (count - i >= block_items) {
            block(i);
            i += block_items;
        }
        if (count - i > block_items / 2) {
            block(count - block_items);
            return count;
        }
    }
    for (; i + unit_items <= count; i += unit_items) unit(i);
    if (i < count) unit(count - unit_items);
    return count;
}
