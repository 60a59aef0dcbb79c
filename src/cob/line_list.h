// The output lines: the text of a translation, one line a string of 8-bit
// characters without its line end. Lines are inserted at the top while the
// scripts are walked and edited in place by the post-processing; the window
// shows them as they are built and the save writes them out.
#pragma once

#include <deque>
#include <string>

namespace quorvel {

using LineList = std::deque<std::string>;

}  // namespace quorvel
