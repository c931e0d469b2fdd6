// What a pass over a file found wrong, told in one box however much it is: how many, and the
// first few of them by name. A box naming thousands would reach past the screen and take seconds
// to lay out.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qx::apps {

class FoundList {
 public:
  explicit FoundList(size_t named = 10) : named_(named) {}

  void Add(std::u16string name) {
    if (++count_ <= static_cast<std::int64_t>(named_)) names_.push_back(std::move(name));
  }
  // As Add, the name made only when it is among those named: thousands found cost a count each.
  template <class MakeName>
  void AddMade(MakeName make) {
    if (++count_ <= static_cast<std::int64_t>(named_)) names_.push_back(make());
  }
  void Clear() {
    count_ = 0;
    names_.clear();
  }
  std::int64_t count() const { return count_; }
  bool empty() const { return count_ == 0; }
  // The names joined by "、", and " ほか" after them when more were found than named.
  std::u16string Names() const {
    std::u16string list;
    for (const std::u16string& n : names_) list += (list.empty() ? u"" : u"、") + n;
    if (count_ > static_cast<std::int64_t>(names_.size())) list += u" ほか";
    return list;
  }

 private:
  size_t named_;
  std::int64_t count_ = 0;
  std::vector<std::u16string> names_;
};

}  // namespace qx::apps
