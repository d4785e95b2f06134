#pragma once
// A headless platform that accepts events posted from other threads (the music player's
// end-of-track hook runs on the audio thread), as the SDL platform does.

#include "platform/headless_platform.h"

#include <mutex>
#include <vector>

class LockedHeadlessPlatform : public HeadlessPlatform {
 public:
  void post_event(const Event& event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    posted_.push_back(event);
  }
  bool poll_event(Event& out) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Event& e : posted_) HeadlessPlatform::post_event(e);
      posted_.clear();
    }
    return HeadlessPlatform::poll_event(out);
  }

 private:
  std::mutex mutex_;
  std::vector<Event> posted_;
};
