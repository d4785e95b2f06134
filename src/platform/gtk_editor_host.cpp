// The program editor's window over GTK 3. The toolkit starts when the window is first opened,
// so a run that never opens it never talks to GTK; pump() does GTK's waiting work without ever
// blocking, from the main loop. Questions and choosers are modal to the editor window only and
// answer through their response signals, so the simulation runs on while they are open.

#include "platform/editor_host.h"
#include "platform/platform_log.h"

#include <gtk/gtk.h>

#include <climits>
#include <cstdlib>
#include <deque>

namespace {

// At most this much of GTK's work per pump, so that a flood of events cannot hold the loop.
constexpr int kMaxIterationsPerPump = 1000;

std::string latin1_to_utf8(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// Characters beyond Latin-1 become '?': program files hold one byte per character.
std::string utf8_to_latin1(const char* text) {
  std::string out;
  if (!text || !g_utf8_validate(text, -1, nullptr)) return out;
  for (const char* p = text; *p; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

// A glob that matches letters in either case, as the programs folder's Windows names do.
std::string any_case_pattern(const std::string& pattern) {
  std::string out;
  for (char c : pattern) {
    if (g_ascii_isalpha(c)) {
      out += '[';
      out += g_ascii_tolower(c);
      out += g_ascii_toupper(c);
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

std::string real_path(const char* path) {
  char resolved[PATH_MAX];
  if (!path || !realpath(path, resolved)) return path ? path : "";
  return resolved;
}

class GtkEditorHost : public EditorHost {
 public:
  ~GtkEditorHost() override;

  bool open(const EditorWindowSpec& request) override;
  void close() override;
  bool is_open() const override { return window_ && gtk_widget_get_visible(window_); }
  void pump() override;
  bool poll(EditorEvent& out) override;
  std::string text() const override;
  void set_text(const std::string& text) override;
  bool modified() const override { return buffer_ && gtk_text_buffer_get_modified(buffer_); }
  void set_modified(bool modified) override;
  void set_title(const std::string& title) override;
  void focus_text() override;
  void ask(const std::string& title, const std::string& text) override;
  void choose_file(const ChooserSpec& request) override;

 private:
  enum class Toolkit : uint8_t { not_started, ready, failed };

  bool start_toolkit();
  void make_window(const EditorWindowSpec& request);
  GtkWidget* make_menu_bar(const std::vector<EditorMenuItem>& menu);
  void set_icon(const EditorWindowSpec& request);
  void close_dialog();
  void queue(EditorEventKind kind, int command = 0, bool yes = false, const char* path = "");

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_menu_item(GtkMenuItem* item, gpointer self);
  static gboolean on_menu_item_click(GtkWidget* item, GdkEventButton* event, gpointer);
  static void on_question_response(GtkDialog*, gint response, gpointer self);
  static void on_chooser_response(GtkDialog* dialog, gint response, gpointer self);
  static void on_folder_changed(GtkFileChooser* chooser, gpointer self);

  Toolkit toolkit_ = Toolkit::not_started;
  GtkWidget* window_ = nullptr;
  GtkWidget* text_view_ = nullptr;
  GtkTextBuffer* buffer_ = nullptr;
  GtkWidget* dialog_ = nullptr;  // the open question or chooser
  std::string chooser_folder_;   // real path the chooser keeps to
  std::deque<EditorEvent> events_;
};

GtkEditorHost::~GtkEditorHost() {
  if (toolkit_ != Toolkit::ready) return;
  close_dialog();
  if (window_) gtk_widget_destroy(window_);
  window_ = nullptr;
  pump();
}

bool GtkEditorHost::start_toolkit() {
  if (toolkit_ == Toolkit::not_started) {
    // The program formats its files with the C locale's decimal point; GTK must not change it.
    gtk_disable_setlocale();
    toolkit_ = gtk_init_check(nullptr, nullptr) ? Toolkit::ready : Toolkit::failed;
    if (toolkit_ == Toolkit::failed)
      platform_log("Program editor: no window system to show the editor window on");
  }
  return toolkit_ == Toolkit::ready;
}

bool GtkEditorHost::open(const EditorWindowSpec& request) {
  if (!start_toolkit()) return false;
  if (!window_) make_window(request);
  gtk_widget_show_all(window_);
  gtk_window_present(GTK_WINDOW(window_));
  gtk_widget_grab_focus(text_view_);
  return true;
}

void GtkEditorHost::make_window(const EditorWindowSpec& request) {
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), latin1_to_utf8(request.title).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window_), request.width, request.height);
  set_icon(request);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);

  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), make_menu_bar(request.menu), FALSE, FALSE, 0);
  // The text fills the window less a margin of 2 pixels on every side.
  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_container_set_border_width(GTK_CONTAINER(scroller), 2);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroller), GTK_SHADOW_IN);
  text_view_ = gtk_text_view_new();
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(text_view_), TRUE);
  buffer_ = gtk_text_view_get_buffer(GTK_TEXT_VIEW(text_view_));
  gtk_container_add(GTK_CONTAINER(scroller), text_view_);
  gtk_box_pack_start(GTK_BOX(column), scroller, TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
}

GtkWidget* GtkEditorHost::make_menu_bar(const std::vector<EditorMenuItem>& menu) {
  GtkWidget* bar = gtk_menu_bar_new();
  for (const EditorMenuItem& entry : menu) {
    GtkWidget* item = gtk_menu_item_new_with_label(latin1_to_utf8(entry.label).c_str());
    g_object_set_data(G_OBJECT(item), "quorvane-command", GINT_TO_POINTER(entry.command));
    g_signal_connect(item, "activate", G_CALLBACK(on_menu_item), this);
    g_signal_connect(item, "button-release-event", G_CALLBACK(on_menu_item_click), nullptr);
    gtk_menu_shell_append(GTK_MENU_SHELL(bar), item);
  }
  return bar;
}

void GtkEditorHost::set_icon(const EditorWindowSpec& request) {
  int w = request.icon_width, h = request.icon_height;
  if (w <= 0 || h <= 0 || request.icon.size() != static_cast<size_t>(w) * h) return;
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, w, h);
  if (!pixbuf) return;
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  int stride = gdk_pixbuf_get_rowstride(pixbuf);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t argb = request.icon[static_cast<size_t>(y) * w + x];
      guchar* p = pixels + y * stride + x * 4;
      p[0] = (argb >> 16) & 0xFF;
      p[1] = (argb >> 8) & 0xFF;
      p[2] = argb & 0xFF;
      p[3] = argb >> 24;
    }
  }
  gtk_window_set_icon(GTK_WINDOW(window_), pixbuf);
  g_object_unref(pixbuf);
}

void GtkEditorHost::close() {
  close_dialog();
  if (window_) gtk_widget_hide(window_);
}

void GtkEditorHost::close_dialog() {
  if (dialog_) gtk_widget_destroy(dialog_);
  dialog_ = nullptr;
}

void GtkEditorHost::pump() {
  if (toolkit_ != Toolkit::ready) return;
  for (int i = 0; i < kMaxIterationsPerPump && gtk_events_pending(); ++i)
    gtk_main_iteration_do(FALSE);
}

bool GtkEditorHost::poll(EditorEvent& out) {
  if (events_.empty()) return false;
  out = std::move(events_.front());
  events_.pop_front();
  return true;
}

void GtkEditorHost::queue(EditorEventKind kind, int command, bool yes, const char* path) {
  events_.push_back(EditorEvent{kind, command, yes, path ? path : ""});
}

std::string GtkEditorHost::text() const {
  if (!buffer_) return {};
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer_, &start, &end);
  gchar* utf8 = gtk_text_buffer_get_text(buffer_, &start, &end, FALSE);
  std::string text = utf8_to_latin1(utf8);
  g_free(utf8);
  return text;
}

void GtkEditorHost::set_text(const std::string& text) {
  if (!buffer_) return;
  std::string utf8 = latin1_to_utf8(with_line_ends(text, "\n"));
  gtk_text_buffer_set_text(buffer_, utf8.data(), static_cast<gint>(utf8.size()));
  GtkTextIter start;
  gtk_text_buffer_get_start_iter(buffer_, &start);
  gtk_text_buffer_place_cursor(buffer_, &start);
  gtk_text_buffer_set_modified(buffer_, FALSE);
}

void GtkEditorHost::set_modified(bool modified) {
  if (buffer_) gtk_text_buffer_set_modified(buffer_, modified);
}

void GtkEditorHost::set_title(const std::string& title) {
  if (window_) gtk_window_set_title(GTK_WINDOW(window_), latin1_to_utf8(title).c_str());
}

void GtkEditorHost::focus_text() {
  if (text_view_) gtk_widget_grab_focus(text_view_);
}

void GtkEditorHost::ask(const std::string& title, const std::string& text) {
  if (!window_ || dialog_) return;
  // The title heads the box as well: desktops that draw dialogs without a title bar hide it.
  std::string heading = latin1_to_utf8(title);
  dialog_ = gtk_message_dialog_new(GTK_WINDOW(window_), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION,
                                   GTK_BUTTONS_YES_NO, "%s", heading.c_str());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog_), "%s",
                                           latin1_to_utf8(text).c_str());
  gtk_window_set_title(GTK_WINDOW(dialog_), heading.c_str());
  g_signal_connect(dialog_, "response", G_CALLBACK(on_question_response), this);
  // Yes is the default, as the first button of a Windows question is: Enter keeps the work.
  // Both are set before the dialog maps, which otherwise gives the focus to No.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog_), GTK_RESPONSE_YES);
  if (GtkWidget* yes = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog_), GTK_RESPONSE_YES))
    gtk_widget_grab_focus(yes);
  gtk_widget_show(dialog_);
}

void GtkEditorHost::choose_file(const ChooserSpec& request) {
  if (!window_ || dialog_) return;
  bool save = request.kind == ChooserKind::save;
  dialog_ = gtk_file_chooser_dialog_new(
      latin1_to_utf8(request.title).c_str(), GTK_WINDOW(window_),
      save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
      GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  gtk_window_set_modal(GTK_WINDOW(dialog_), TRUE);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog_);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  gtk_file_chooser_set_create_folders(chooser, FALSE);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, save);
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, latin1_to_utf8(request.filter_name).c_str());
  gtk_file_filter_add_pattern(filter, any_case_pattern(request.pattern).c_str());
  gtk_file_chooser_add_filter(chooser, filter);
  chooser_folder_ = real_path(request.folder.c_str());
  gtk_file_chooser_set_current_folder(chooser, chooser_folder_.c_str());
  if (save && !request.suggested_name.empty())
    gtk_file_chooser_set_current_name(chooser, latin1_to_utf8(request.suggested_name).c_str());
  g_signal_connect(dialog_, "current-folder-changed", G_CALLBACK(on_folder_changed), this);
  g_signal_connect(dialog_, "response", G_CALLBACK(on_chooser_response), this);
  gtk_widget_show(dialog_);
}

gboolean GtkEditorHost::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  // The shell decides: it may ask first, and hides the window with close().
  static_cast<GtkEditorHost*>(self)->queue(EditorEventKind::close);
  return TRUE;
}

void GtkEditorHost::on_menu_item(GtkMenuItem* item, gpointer self) {
  int command = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "quorvane-command"));
  static_cast<GtkEditorHost*>(self)->queue(EditorEventKind::command, command);
}

// The menu bar's items have no submenus: each acts on its first click, as the items of a
// Windows menu bar do. GTK's menu bar alone takes a quick click on such an item for opening it
// and acts only on a second one.
gboolean GtkEditorHost::on_menu_item_click(GtkWidget* item, GdkEventButton* event, gpointer) {
  if (event->button != 1) return FALSE;
  GtkWidget* bar = gtk_widget_get_parent(item);
  if (GTK_IS_MENU_SHELL(bar)) gtk_menu_shell_deactivate(GTK_MENU_SHELL(bar));
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  return TRUE;
}

void GtkEditorHost::on_question_response(GtkDialog*, gint response, gpointer data) {
  auto* self = static_cast<GtkEditorHost*>(data);
  self->close_dialog();
  if (response == GTK_RESPONSE_YES || response == GTK_RESPONSE_NO)
    self->queue(EditorEventKind::answer, 0, response == GTK_RESPONSE_YES);
  else self->queue(EditorEventKind::dismissed);
}

void GtkEditorHost::on_chooser_response(GtkDialog* dialog, gint response, gpointer data) {
  auto* self = static_cast<GtkEditorHost*>(data);
  gchar* file = response == GTK_RESPONSE_ACCEPT
                    ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))
                    : nullptr;
  if (file) self->queue(EditorEventKind::file_chosen, 0, false, file);
  else self->queue(EditorEventKind::dismissed);
  g_free(file);
  self->close_dialog();
}

// The chooser goes back to its folder whenever the user leaves it.
void GtkEditorHost::on_folder_changed(GtkFileChooser* chooser, gpointer data) {
  auto* self = static_cast<GtkEditorHost*>(data);
  gchar* now = gtk_file_chooser_get_current_folder(chooser);
  bool away = !now || real_path(now) != self->chooser_folder_;
  g_free(now);
  if (away) gtk_file_chooser_set_current_folder(chooser, self->chooser_folder_.c_str());
}

}  // namespace

EditorHost* create_gtk_editor_host() { return new GtkEditorHost; }
