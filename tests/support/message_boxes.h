// Records every message box shown while the object lives and answers them from a script, so that tests can
// check a box's words and press its buttons. Boxes may come from any thread. Boxes are still logged as usual
// (use temp_root to keep the log out of the user's folder).
//
//   message_box_recorder boxes;
//   boxes.answer_next(IDOK);                 // the next box is answered OK, later ones get the default answer
//   ... code that shows boxes ...
//   ASSERT_EQ(boxes.count(), 1u);
//   EXPECT_EQ(boxes.all()[0].text, "...");
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "win32.h"

struct recorded_box {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
  int answer;  // what MessageBoxA returned
};

class message_box_recorder {
 public:
  message_box_recorder() { win32_set_message_box_handler(&message_box_recorder::on_box, this); }
  ~message_box_recorder() { win32_set_message_box_handler(nullptr, nullptr); }
  message_box_recorder(const message_box_recorder&) = delete;
  message_box_recorder& operator=(const message_box_recorder&) = delete;

  // Queues the answer for the next unanswered box.
  void answer_next(int answer) {
    std::lock_guard lock(mutex_);
    script_.push_back(answer);
  }

  std::vector<recorded_box> all() const {
    std::lock_guard lock(mutex_);
    return boxes_;
  }

  size_t count() const {
    std::lock_guard lock(mutex_);
    return boxes_.size();
  }

  void clear() {
    std::lock_guard lock(mutex_);
    boxes_.clear();
  }

 private:
  static int on_box(HWND owner, LPCSTR text, LPCSTR caption, UINT type, void* context) {
    auto* self = static_cast<message_box_recorder*>(context);
    std::lock_guard lock(self->mutex_);
    int answer = win32_default_message_box_answer(type);
    if (!self->script_.empty()) {
      answer = self->script_.front();
      self->script_.pop_front();
    }
    self->boxes_.push_back({owner, text, caption, type, answer});
    return answer;
  }

  mutable std::mutex mutex_;
  std::deque<int> script_;
  std::vector<recorded_box> boxes_;
};
