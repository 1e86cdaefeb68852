// Implements the GTK backend's host prompts (see gtk_backend.h and gtk_prompts.h): the popup
// list and context menu as a GtkMenu at the pointer, the message-box prompt and the notice as
// modal dialogs, the font chooser limited to the pinned families, the print dialog with the
// progress of the print that follows it, and help windows. Each prompt holds the input: a main
// frame's close request meanwhile is a notice.
#include "host/windows/gtk/gtk_prompts.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "host/log/log.h"
#include "host/windows/gtk/gtk_backend.h"
#include "host/windows/window_system.h"

namespace qor::windows {
namespace {

constexpr const char* kChoiceKey = "qor-choice";

void on_choice(GtkMenuItem* item, gpointer chosen) {
  *static_cast<int32_t*>(chosen) = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), kChoiceKey));
}

gboolean pinned_only(const PangoFontFamily* family, const PangoFontFace*, gpointer) {
  return FontStack::pinned_family(pango_font_family_get_name(const_cast<PangoFontFamily*>(family))).has_value();
}

struct DialogRun {
  GMainLoop* loop = nullptr;
  gint response = GTK_RESPONSE_NONE;
};

void on_response(GtkDialog*, gint response, gpointer run) {
  static_cast<DialogRun*>(run)->response = response;
  g_main_loop_quit(static_cast<DialogRun*>(run)->loop);
}

// Closing the dialog answers it; the caller destroys it.
gboolean on_dialog_delete(GtkWidget* dialog, GdkEvent*, gpointer) {
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_DELETE_EVENT);
  return TRUE;
}

// Shows a dialog and runs the main loop until it answers. Unlike gtk_dialog_run this takes no
// GTK grab (the backend holds the frames' input itself), so the main frame's close button
// still reaches the backend and becomes a notice.
gint run_dialog(GtkWidget* dialog) {
  DialogRun run;
  run.loop = g_main_loop_new(nullptr, FALSE);
  gulong answered = g_signal_connect(dialog, "response", G_CALLBACK(on_response), &run);
  gulong deleted = g_signal_connect(dialog, "delete-event", G_CALLBACK(on_dialog_delete), nullptr);
  gtk_widget_show_all(dialog);
  gtk_window_present(GTK_WINDOW(dialog));
  g_main_loop_run(run.loop);
  g_signal_handler_disconnect(dialog, answered);
  g_signal_handler_disconnect(dialog, deleted);
  g_main_loop_unref(run.loop);
  return run.response;
}

struct PrintCallbackData {
  std::string path;
  int32_t* in_flight = nullptr;
};

void on_print_sent(GtkPrintJob* job, gpointer data, const GError* error) {
  auto* d = static_cast<PrintCallbackData*>(data);
  if (error) log::warning("The print job " + d->path + " was not printed: " + error->message + ".");
  g_remove(d->path.c_str());
  --*d->in_flight;
  g_object_unref(job);
}

void free_print_data(gpointer data) { delete static_cast<PrintCallbackData*>(data); }

// Any answer of the progress dialog (its Cancel, or closing it) cancels the print.
void on_progress_response(GtkDialog*, gint, gpointer cancelled) { *static_cast<bool*>(cancelled) = true; }

}  // namespace

std::optional<FontSpec> font_spec_from(const PangoFontDescription* description) {
  if (description == nullptr) return std::nullopt;
  const char* family = pango_font_description_get_family(description);
  std::optional<std::string> pinned = family ? FontStack::pinned_family(family) : std::nullopt;
  int size = pango_font_description_get_size(description);
  if (!pinned || size <= 0) return std::nullopt;
  FontSpec spec;
  spec.family = *pinned;
  spec.size = static_cast<int32_t>(std::lround(size / static_cast<double>(PANGO_SCALE)));
  spec.weight = pango_font_description_get_weight(description) >= PANGO_WEIGHT_SEMIBOLD ? 700 : 400;
  spec.slant = pango_font_description_get_style(description) == PANGO_STYLE_NORMAL ? 0 : 1;
  return spec;
}

std::optional<std::string> paper_from(const std::string& name) {
  if (name == "iso_a4") return "a4";
  if (name == "iso_a3") return "a3";
  if (name == "na_letter") return "letter";
  if (name == "na_legal") return "legal";
  return std::nullopt;
}

int32_t GtkBackend::choose(WindowSystem& windows, const ChoiceRequest& request) {
  windows_ = &windows;
  present(windows);
  InputHold hold(*this, true);
  GtkWidget* menu = gtk_menu_new();
  g_object_ref_sink(menu);
  int32_t chosen = 0;
  for (size_t i = 0; i < request.labels.size(); ++i) {
    GtkWidget* item = gtk_menu_item_new_with_label(request.labels[i].c_str());
    gtk_widget_set_sensitive(item, i < request.enabled.size() ? request.enabled[i] : true);
    g_object_set_data(G_OBJECT(item), kChoiceKey, GINT_TO_POINTER(static_cast<gint>(i + 1)));
    g_signal_connect(item, "activate", G_CALLBACK(on_choice), &chosen);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  gtk_widget_show_all(menu);
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_signal_connect_swapped(menu, "deactivate", G_CALLBACK(g_main_loop_quit), loop);
  auto anchor = frame_windows_.find(last_pointer_frame_);
  // The click that asked for the menu may still have its release queued: it is handled (and
  // dropped, the input being held) before the menu takes the pointer, which it would close.
  handle_queued_input();
  if (GdkWindow* area = anchor != frame_windows_.end() ? gtk_widget_get_window(anchor->second->area) : nullptr) {
    // The menu opens outside any event handler: a button press at the pointer, at the time of
    // the last input, stands for the event that asked for it (GTK grabs the pointer with it).
    GdkEvent* trigger = gdk_event_new(GDK_BUTTON_PRESS);
    trigger->button.window = GDK_WINDOW(g_object_ref(area));
    trigger->button.x = last_pointer_.x;
    trigger->button.y = last_pointer_.y;
    trigger->button.button = 3;
    trigger->button.time = last_input_time_;
    gdk_event_set_device(trigger, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_window_get_display(area))));
    GdkRectangle at{last_pointer_.x, last_pointer_.y, 1, 1};
    gtk_menu_popup_at_rect(GTK_MENU(menu), area, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, trigger);
    gdk_event_free(trigger);
  } else {
    gtk_menu_popup_at_pointer(GTK_MENU(menu), nullptr);
  }
  // A menu that could not take the pointer is not shown: nothing is chosen.
  if (gtk_widget_get_visible(menu)) g_main_loop_run(loop);
  g_main_loop_unref(loop);
  gtk_widget_destroy(menu);
  g_object_unref(menu);
  return chosen;
}

std::optional<std::string> GtkBackend::prompt(WindowSystem& windows, const PromptRequest& request) {
  windows_ = &windows;
  present(windows);
  InputHold hold(*this, true);
  GtkWidget* dialog =
      gtk_dialog_new_with_buttons(request.title.c_str(), parent_window(), GTK_DIALOG_DESTROY_WITH_PARENT, "_Cancel",
                                  GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_OK, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(dialog));
  gtk_container_set_border_width(GTK_CONTAINER(content), 8);
  gtk_box_set_spacing(GTK_BOX(content), 6);
  gtk_box_pack_start(GTK_BOX(content), gtk_label_new(request.text.c_str()), FALSE, FALSE, 0);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_text(GTK_ENTRY(entry), request.default_text.c_str());
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_box_pack_start(GTK_BOX(content), entry, FALSE, FALSE, 0);
  std::optional<std::string> answer;
  if (run_dialog(dialog) == GTK_RESPONSE_OK) answer = gtk_entry_get_text(GTK_ENTRY(entry));
  gtk_widget_destroy(dialog);
  return answer;
}

void GtkBackend::notice(WindowSystem& windows, const std::string& title, const std::string& text) {
  windows_ = &windows;
  present(windows);
  InputHold hold(*this, true);
  GtkWidget* dialog = gtk_message_dialog_new(parent_window(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                             GTK_BUTTONS_OK, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
  run_dialog(dialog);
  gtk_widget_destroy(dialog);
}

std::optional<FontSpec> GtkBackend::choose_font(WindowSystem& windows, const FontSpec& current) {
  windows_ = &windows;
  present(windows);
  InputHold hold(*this, true);
  GtkWidget* dialog = gtk_font_chooser_dialog_new(nullptr, parent_window());
  gtk_font_chooser_set_filter_func(GTK_FONT_CHOOSER(dialog), pinned_only, nullptr, nullptr);
  gtk_font_chooser_set_font(GTK_FONT_CHOOSER(dialog), current.name().c_str());
  std::optional<FontSpec> chosen;
  if (run_dialog(dialog) == GTK_RESPONSE_OK) {
    PangoFontDescription* description = gtk_font_chooser_get_font_desc(GTK_FONT_CHOOSER(dialog));
    chosen = font_spec_from(description);
    if (description) pango_font_description_free(description);
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

PrintRequest GtkBackend::print_target(WindowSystem& windows) {
  windows_ = &windows;
  present(windows);
  InputHold hold(*this, true);
  PrintRequest request;
  GtkWidget* dialog = gtk_print_unix_dialog_new(nullptr, parent_window());
  gtk_print_unix_dialog_set_manual_capabilities(GTK_PRINT_UNIX_DIALOG(dialog),
                                                static_cast<GtkPrintCapabilities>(GTK_PRINT_CAPABILITY_GENERATE_PDF));
  GtkPageSetup* initial = gtk_page_setup_new();
  gtk_page_setup_set_orientation(initial, GTK_PAGE_ORIENTATION_LANDSCAPE);
  gtk_print_unix_dialog_set_page_setup(GTK_PRINT_UNIX_DIALOG(dialog), initial);
  g_object_unref(initial);
  // Printing to a PDF file is offered first, named as the headless display names it.
  GtkPrintSettings* offered = gtk_print_settings_new();
  gtk_print_settings_set_printer(offered, "Print to File");
  gtk_print_settings_set(offered, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gchar* here = g_get_current_dir();
  gchar* file = g_build_filename(here, ("print-" + std::to_string(++prints_offered_) + ".pdf").c_str(), nullptr);
  gchar* file_uri = g_filename_to_uri(file, nullptr, nullptr);
  if (file_uri) gtk_print_settings_set(offered, GTK_PRINT_SETTINGS_OUTPUT_URI, file_uri);
  g_free(file_uri);
  g_free(file);
  g_free(here);
  gtk_print_unix_dialog_set_settings(GTK_PRINT_UNIX_DIALOG(dialog), offered);
  g_object_unref(offered);
  if (run_dialog(dialog) != GTK_RESPONSE_OK) {
    gtk_widget_destroy(dialog);
    request.cancelled = true;
    return request;
  }
  GtkPrinter* printer = gtk_print_unix_dialog_get_selected_printer(GTK_PRINT_UNIX_DIALOG(dialog));
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(GTK_PRINT_UNIX_DIALOG(dialog));
  GtkPageSetup* setup = gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog));
  if (setup) {
    GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
    request.settings.paper = paper_from(paper ? gtk_paper_size_get_name(paper) : "").value_or("a4");
    GtkPageOrientation o = gtk_page_setup_get_orientation(setup);
    request.settings.landscape = o == GTK_PAGE_ORIENTATION_LANDSCAPE || o == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
  }
  const char* uri = gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI);
  if (printer == nullptr) {
    request.cancelled = true;
  } else if (gtk_printer_is_virtual(printer)) {
    // "Print to File": the PDF goes where the user said; a place that is no local file cannot
    // be written, so nothing is printed rather than a file made somewhere else.
    gchar* path = uri ? g_filename_from_uri(uri, nullptr, nullptr) : nullptr;
    if (path)
      request.settings.path = path;
    else
      request.cancelled = true;
    g_free(path);
  } else {
    // A printer gets the finished PDF through a print job (printed()).
    gchar* temporary = nullptr;
    gint fd = g_file_open_tmp("qor-print-XXXXXX.pdf", &temporary, nullptr);
    if (fd < 0) {
      request.cancelled = true;
    } else {
      close(fd);
      pending_print_ = std::make_unique<PendingPrint>();
      pending_print_->path = temporary;
      pending_print_->printer = GTK_PRINTER(g_object_ref(printer));
      pending_print_->settings = GTK_PRINT_SETTINGS(g_object_ref(settings));
      pending_print_->setup = setup ? GTK_PAGE_SETUP(g_object_ref(setup)) : gtk_page_setup_new();
      request.settings.path = temporary;
    }
    g_free(temporary);
  }
  g_object_unref(settings);
  gtk_widget_destroy(dialog);
  return request;
}

// The progress dialog is made at the print's first page and lives until the print ends. Between
// pages the events waiting are handled, so that its Cancel is seen while the print runs; the
// input stays held meanwhile, as under every prompt.
bool GtkBackend::print_progress(WindowSystem& windows, const std::string& path, int32_t page, int32_t pages) {
  windows_ = &windows;
  InputHold hold(*this, true);
  if (print_progress_ == nullptr) {
    present(windows);  // the dialogs that led to the print (the page count's question) go first
    print_cancelled_ = false;
    print_progress_ = gtk_dialog_new_with_buttons("Printing", parent_window(), GTK_DIALOG_DESTROY_WITH_PARENT,
                                                  "_Cancel", GTK_RESPONSE_CANCEL, nullptr);
    GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(print_progress_));
    gtk_container_set_border_width(GTK_CONTAINER(content), 12);
    gtk_container_add(GTK_CONTAINER(content), gtk_label_new(path.c_str()));
    print_progress_bar_ = gtk_progress_bar_new();
    gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(print_progress_bar_), TRUE);
    gtk_container_add(GTK_CONTAINER(content), print_progress_bar_);
    g_signal_connect(print_progress_, "response", G_CALLBACK(on_progress_response), &print_cancelled_);
    g_signal_connect(print_progress_, "delete-event", G_CALLBACK(on_dialog_delete), nullptr);
    gtk_widget_show_all(print_progress_);
  }
  const std::string shown = "Page " + std::to_string(page) + " of " + std::to_string(pages);
  gtk_progress_bar_set_text(GTK_PROGRESS_BAR(print_progress_bar_), shown.c_str());
  gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(print_progress_bar_),
                                pages > 0 ? std::clamp((page - 1) / static_cast<double>(pages), 0.0, 1.0) : 0.0);
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  return !print_cancelled_;
}

void GtkBackend::end_print_progress() {
  if (print_progress_ != nullptr) gtk_widget_destroy(print_progress_);
  print_progress_ = nullptr;
  print_progress_bar_ = nullptr;
}

void GtkBackend::print_discarded(const std::string& path) {
  end_print_progress();
  if (!pending_print_ || pending_print_->path != path) return;
  pending_print_.reset();  // the job's file is already gone
}

void GtkBackend::printed(const std::string& path, int32_t, bool complete) {
  end_print_progress();
  if (!pending_print_ || pending_print_->path != path) return;
  std::unique_ptr<PendingPrint> job = std::move(pending_print_);
  if (!complete) {
    g_remove(path.c_str());
    return;
  }
  GtkPrintJob* print = gtk_print_job_new("qor", job->printer, job->settings, job->setup);
  GError* error = nullptr;
  if (!gtk_print_job_set_source_file(print, path.c_str(), &error)) {
    log::warning("The print job " + path + " cannot be sent to the printer: " + error->message + ".");
    g_error_free(error);
    g_remove(path.c_str());
    g_object_unref(print);
    return;
  }
  ++prints_in_flight_;
  // The job is let go in its callback.
  gtk_print_job_send(print, on_print_sent, new PrintCallbackData{path, &prints_in_flight_}, free_print_data);
}

void GtkBackend::show_help(WindowSystem& windows, const std::string& entry, const std::string& text) {
  windows_ = &windows;
  // A help window is not modal and sends the module nothing; it closes itself.
  GtkWidget* help = gtk_message_dialog_new(parent_window(), GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_INFO,
                                           GTK_BUTTONS_CLOSE, "%s", text.c_str());
  gtk_window_set_title(GTK_WINDOW(help), ("Help: " + entry).c_str());
  g_signal_connect(help, "response", G_CALLBACK(gtk_widget_destroy), nullptr);
  gtk_widget_show_all(help);
}

}  // namespace qor::windows
