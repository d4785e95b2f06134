#pragma once
// Background music: one track at a time, opened from a file, played with a notification when it
// ends by itself (an EventKind::music_ended event posted to the main loop), stopped, closed.
// Volume 0..1000. Stopping or closing a track never posts the notification.

class MusicPlayer {
 public:
  virtual ~MusicPlayer() = default;
  virtual bool is_real() const = 0;
  virtual bool open(const char* path) = 0;
  virtual void play() = 0;
  virtual void stop() = 0;
  virtual void close() = 0;
  virtual void set_volume(int volume) = 0;
  virtual int volume() const = 0;
  virtual bool is_open() const = 0;
  virtual bool playing() const = 0;
  // The file of the open track, empty when none is open.
  virtual const char* open_path() const = 0;
};

// The music player on the default audio output; null with the reason in error when none opens.
MusicPlayer* open_music_player(char* error, int error_size);
// The player that does nothing: every command fails silently.
MusicPlayer* create_null_music_player();
