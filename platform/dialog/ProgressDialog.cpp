/*
 * Shows a small GTK window with a progress bar and a status line, and runs the caller's work in
 * timer callbacks on the same thread. runModal enters the GTK loop that fires the timers; during a
 * long callback, setProgress, setStatus and pump run pending events so that the window repaints
 * and takes input. A close ends the dialog when no callback is under way, and otherwise may raise
 * a question whose answer the work reads through stopAsked. dialogInit must succeed before a
 * dialog is built, or it has no widgets.
 */
#include "platform/dialog/ProgressDialog.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace platform {
namespace {

// Set by dialogInit. While it is false, dialogs are built without widgets and messages go to
// standard error.
bool displayOpen = false;

DialogMessageObserver& observerSlot() {
    static DialogMessageObserver observer;
    return observer;
}

DialogQuestionObserver& questionObserverSlot() {
    static DialogQuestionObserver observer;
    return observer;
}

// Pending events are looked for at most this often while the caller works.
constexpr gint64 kPumpIntervalUs = 10000;

// The layout was drawn in dialog units of a 10-point face; one unit is about this many pixels.
constexpr double kUnit = 1.9;
// Rounds to the nearest pixel: 223 units are 423.7 and become 424, 106 are 201.4 and become 201.
int units(int u) { return static_cast<int>(std::lround(u * kUnit)); }

// The artwork: a dark plate with the name, drawn rather than shipped.
void drawPlate(cairo_t* cr, int width, int height) {
    cairo_pattern_t* fill = cairo_pattern_create_linear(0, 0, 0, height);
    cairo_pattern_add_color_stop_rgb(fill, 0, 0.16, 0.22, 0.34);
    cairo_pattern_add_color_stop_rgb(fill, 1, 0.04, 0.06, 0.12);
    cairo_set_source(cr, fill);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_fill(cr);
    cairo_pattern_destroy(fill);
    cairo_set_source_rgb(cr, 0.95, 0.62, 0.16);
    cairo_set_line_width(cr, std::max(1.0, height / 16.0));
    cairo_move_to(cr, width * 0.08, height * 0.82);
    cairo_line_to(cr, width * 0.92, height * 0.82);
    cairo_stroke(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // The 100 by 48 plate is wider than 72 and gets the whole name; a square icon has room for one
    // letter.
    const char* name = width > height * 1.5 ? "QORV" : "Q";
    cairo_set_font_size(cr, height * 0.5);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, name, &ext);
    // The ink starts x_bearing away from the pen position, so that offset is taken off to centre
    // the visible letters.
    cairo_move_to(cr, (width - ext.width) / 2 - ext.x_bearing, height * 0.66);
    cairo_show_text(cr, name);
}

gboolean onDrawPlate(GtkWidget* widget, cairo_t* cr, gpointer) {
    drawPlate(cr, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget));
    return FALSE;
}

// The caller owns the returned pixbuf, which may be null. It has its own copy of the pixels, so
// the surface can go first.
GdkPixbuf* makeIcon(int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    drawPlate(cr, size, size);
    cairo_destroy(cr);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_surface(surface, 0, 0, size, size);
    cairo_surface_destroy(surface);
    return pixbuf;
}

// Lets the window repaint while the caller blocks; bounded so it always returns.
void pumpEvents() {
    for (int i = 0; i < 1000 && gtk_events_pending(); ++i) gtk_main_iteration_do(FALSE);
}

gboolean answerBox(gpointer data) {
    gtk_dialog_response(GTK_DIALOG(data), GTK_RESPONSE_OK);
    return G_SOURCE_REMOVE;
}

// The answer is delayed because a response sent from the map handler itself could come before
// gtk_dialog_run starts waiting for one.
void onBoxMapped(GtkWidget* box, gpointer) { g_timeout_add(50, answerBox, box); }

}  // namespace

// The state behind a dialog. GTK and GLib callbacks hold a plain pointer to it, so it is deleted
// only after the timers, the question and the window are gone.
struct ProgressDialog::Impl {
    struct Timer {
        guint source = 0;
        TimerFn onTick;
    };
    // What a GLib source is given for its timer. It carries the id rather than a pointer to the
    // Timer, since the map entry may be erased or replaced while the source's callback runs. The
    // source owns it and frees it through its destroy function.
    struct TimerRef {
        Impl* impl;
        unsigned id;
    };

    std::string appName;
    GtkWidget* window = nullptr;
    GtkWidget* bar = nullptr;
    GtkWidget* status = nullptr;
    std::map<unsigned, Timer> timers;
    int running = 0;  // timer callbacks under way
    int boxes = 0;    // message boxes open
    // Monotonic time in microseconds of the last pump; 0 lets the first one through.
    gint64 lastPump = 0;
    // Set by close or end, whichever comes first, and not cleared again: that result stands, and
    // later timers are refused.
    bool ended = false;
    // True only around gtk_main, so that gtk_main_quit is not called when no such loop runs.
    bool looping = false;
    int result = 0;
    int closedResult = 0;
    std::string stopQuestion;
    GtkWidget* question = nullptr;
    guint questionAnswer = 0;  // a test's answer, due once the question is up
    bool questionYes = false;
    // Stays set after a Yes, so the work may look at it whenever it reaches a point where it can
    // stop.
    bool stopAsked = false;

    void close() {
        if (ended) return;
        ended = true;
        result = closedResult;
        stopAll();
        dropQuestion();
        if (window) gtk_widget_hide(window);
        if (looping) gtk_main_quit();
    }

    // A close or Esc: before the work it ends the window, during it it asks.
    void closeAsked() {
        // An open message box has to be answered first; until then a close of the window is
        // ignored.
        if (boxes > 0) return;
        if (!running)
            close();
        else
            ask();
    }

    // Puts the question up and returns without waiting, so the work goes on behind it and the
    // answer arrives during a later pump. Nothing is asked without a text, after a Yes, while a
    // question is already up or once the dialog has ended. After a No it can be asked again.
    void ask() {
        if (stopQuestion.empty() || stopAsked || question || ended) return;
        question = gtk_message_dialog_new(window ? GTK_WINDOW(window) : nullptr, GTK_DIALOG_DESTROY_WITH_PARENT,
                                          GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO, "%s", stopQuestion.c_str());
        gtk_window_set_title(GTK_WINDOW(question), appName.c_str());
        gtk_window_set_keep_above(GTK_WINDOW(question), TRUE);
        gtk_window_set_position(GTK_WINDOW(question), window ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
        // Enter picks No, so a stray key press does not stop the work.
        gtk_dialog_set_default_response(GTK_DIALOG(question), GTK_RESPONSE_NO);
        g_signal_connect(question, "response", G_CALLBACK(onQuestionAnswered), this);
        if (questionObserverSlot()) {
            // The observer decides here, but its answer is sent only after the question is mapped,
            // by way of onQuestionMapped and answerQuestion.
            questionYes = questionObserverSlot()(appName, stopQuestion);
            g_signal_connect(question, "map", G_CALLBACK(onQuestionMapped), this);
        }
        gtk_widget_show(question);
    }

    // May be called with no question up. The queued answer is removed as well, so it cannot reach
    // a later question or a deleted Impl.
    void dropQuestion() {
        if (questionAnswer) g_source_remove(questionAnswer);
        questionAnswer = 0;
        if (question) gtk_widget_destroy(question);
        question = nullptr;
    }

    static void onQuestionAnswered(GtkDialog*, gint response, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Any other response, such as No or closing the question, lets the work go on.
        if (response == GTK_RESPONSE_YES) self->stopAsked = true;
        self->dropQuestion();
    }

    static void onQuestionMapped(GtkWidget*, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // A question mapped a second time does not queue a second answer.
        if (!self->questionAnswer) self->questionAnswer = g_idle_add(answerQuestion, self);
    }

    static gboolean answerQuestion(gpointer data) {
        auto* self = static_cast<Impl*>(data);
        // Cleared before the response is sent, because that leads to dropQuestion, which would
        // otherwise remove the source that is running now.
        self->questionAnswer = 0;
        if (self->question)
            gtk_dialog_response(GTK_DIALOG(self->question), self->questionYes ? GTK_RESPONSE_YES : GTK_RESPONSE_NO);
        return G_SOURCE_REMOVE;
    }

    // Runs pending events, at most once per 10 ms unless now is set: a call 4 ms after the last
    // pump returns at once. Key, close and other timers' handlers may run inside it, so the dialog
    // can have changed when it returns.
    void pump(bool now) {
        const gint64 t = g_get_monotonic_time();
        if (!now && t - lastPump < kPumpIntervalUs) return;
        lastPump = t;
        pumpEvents();
    }

    // Also called from inside a timer's callback, through end. GLib then keeps the running
    // source's TimerRef until the callback returns, and onTimer finds its entry gone.
    void stopAll() {
        for (auto& [id, timer] : timers)
            if (timer.source) g_source_remove(timer.source);
        timers.clear();
    }

    static gboolean onTimer(gpointer data) {
        auto* ref = static_cast<TimerRef*>(data);
        Impl* self = ref->impl;
        auto it = self->timers.find(ref->id);
        if (it == self->timers.end()) return G_SOURCE_REMOVE;
        guint source = it->second.source;
        // Copied because the callback may stop or restart its own timer, which destroys the
        // function stored in the map.
        TimerFn fn = it->second.onTick;
        // While this is above 0, a close asks instead of ending the dialog under the running work.
        ++self->running;
        fn(ref->id);
        --self->running;
        it = self->timers.find(ref->id);
        // Goes on only if the id still belongs to this source. If a callback on source 7 restarts
        // its timer as source 9, the entry holds 9, so source 7 ends and the new one carries on.
        return it != self->timers.end() && it->second.source == source ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    }

    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
        auto* self = static_cast<Impl*>(data);
        if (event->keyval == GDK_KEY_Escape) {
            self->closeAsked();
        } else if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) {
            // Enter closes only an idle dialog. During the work it is swallowed and, unlike Esc,
            // raises no question.
            if (!self->running && !self->boxes) self->close();
        } else {
            return FALSE;
        }
        return TRUE;
    }

    static gboolean onDelete(GtkWidget*, GdkEvent*, gpointer data) {
        static_cast<Impl*>(data)->closeAsked();
        // TRUE keeps GTK from destroying the window, so the pointers to its widgets stay valid;
        // close only hides it.
        return TRUE;
    }
};

bool dialogInit() {
    if (displayOpen) return true;
    // Unlike gtk_init, this returns false when no display can be opened instead of ending the
    // program. A later call tries again.
    displayOpen = gtk_init_check(nullptr, nullptr);
    if (displayOpen) {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "* { font-family: NanumGothic, sans-serif; font-size: 10pt; }", -1,
                                        nullptr);
        gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                                  GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
        // The screen keeps its own reference to the provider.
        g_object_unref(css);
    }
    return displayOpen;
}

void setDialogMessageObserver(DialogMessageObserver observer) { observerSlot() = std::move(observer); }

void setDialogQuestionObserver(DialogQuestionObserver observer) { questionObserverSlot() = std::move(observer); }

// Blocks until the box is answered, or just writes the text out when there is no display. Timers
// and window events go on being handled in the meantime. An observer is told of the message in
// both cases.
void showDialogMessage(const std::string& caption, const std::string& text, ProgressDialog* owner) {
    if (!displayOpen) {
        if (observerSlot()) observerSlot()(caption, text);
        std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
        std::fflush(stderr);
        return;
    }
    GtkWindow* parent = owner && owner->impl_->window ? GTK_WINDOW(owner->impl_->window) : nullptr;
    // The text goes through "%s", so a percent sign in it is not taken for a format.
    GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(box), caption.c_str());
    gtk_window_set_keep_above(GTK_WINDOW(box), TRUE);
    gtk_window_set_position(GTK_WINDOW(box), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
    if (observerSlot()) {
        observerSlot()(caption, text);
        // With an observer set, the box is still shown but answers itself with OK 50 ms after it
        // is mapped.
        g_signal_connect(box, "map", G_CALLBACK(onBoxMapped), nullptr);
    }
    if (owner) {
        // The work has come to its end or to a failure: stopping it is no longer asked.
        owner->impl_->dropQuestion();
        // Makes closeAsked and Enter leave the owner alone while the box's own loop delivers
        // events.
        ++owner->impl_->boxes;
    }
    gtk_dialog_run(GTK_DIALOG(box));
    if (owner) --owner->impl_->boxes;
    gtk_widget_destroy(box);
    // Lets the box vanish from the screen even if the caller goes straight back to work.
    pumpEvents();
}

ProgressDialog::ProgressDialog(const std::string& appName, const std::string& title) : impl_(new Impl) {
    impl_->appName = appName;
    // The widget pointers stay null then, and the other methods test them before use.
    if (!displayOpen) return;
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    impl_->window = window;
    gtk_window_set_title(GTK_WINDOW(window), appName.c_str());
    gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER_ALWAYS);
    gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
    GdkPixbuf* icon = makeIcon(48);
    if (icon) {
        gtk_window_set_icon(GTK_WINDOW(window), icon);
        // The window holds its own reference to the icon.
        g_object_unref(icon);
    }

    GtkWidget* frame = gtk_frame_new(nullptr);
    gtk_frame_set_shadow_type(GTK_FRAME(frame), GTK_SHADOW_OUT);
    gtk_container_add(GTK_CONTAINER(window), frame);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_widget_set_size_request(fixed, units(223), units(106));
    gtk_container_add(GTK_CONTAINER(frame), fixed);

    GtkWidget* plate = gtk_drawing_area_new();
    // Given in pixels, not dialog units; drawPlate chooses the long name from this shape.
    gtk_widget_set_size_request(plate, 100, 48);
    g_signal_connect(plate, "draw", G_CALLBACK(onDrawPlate), nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), plate, units(10), units(10));

    GtkWidget* heading = gtk_label_new(title.c_str());
    gtk_label_set_xalign(GTK_LABEL(heading), 0.0f);
    gtk_widget_set_size_request(heading, units(65), units(9));
    gtk_fixed_put(GTK_FIXED(fixed), heading, units(79), units(17));

    impl_->bar = gtk_progress_bar_new();
    gtk_widget_set_size_request(impl_->bar, units(163), units(14));
    gtk_fixed_put(GTK_FIXED(fixed), impl_->bar, units(31), units(48));

    impl_->status = gtk_label_new("");
    gtk_label_set_justify(GTK_LABEL(impl_->status), GTK_JUSTIFY_CENTER);
    gtk_label_set_xalign(GTK_LABEL(impl_->status), 0.5f);
    // A status too long for the line, such as a path, loses its middle and keeps both ends.
    gtk_label_set_ellipsize(GTK_LABEL(impl_->status), PANGO_ELLIPSIZE_MIDDLE);
    gtk_widget_set_size_request(impl_->status, units(215), units(8));
    gtk_fixed_put(GTK_FIXED(fixed), impl_->status, units(7), units(74));

    g_signal_connect(window, "key-press-event", G_CALLBACK(Impl::onKey), impl_);
    g_signal_connect(window, "delete-event", G_CALLBACK(Impl::onDelete), impl_);
}

// Timers and question go first, so the last pump cannot call back into the dialog for them. After
// the destroy, the window pointer is only tested, not followed.
ProgressDialog::~ProgressDialog() {
    impl_->stopAll();
    impl_->dropQuestion();
    if (impl_->window) gtk_widget_destroy(impl_->window);
    if (impl_->window) pumpEvents();
    delete impl_;
}

void ProgressDialog::setProgress(int position) {
    if (!impl_->bar) return;
    // Values outside 0 to 100 are clamped: -5 shows as 0 and 130 as 100.
    position = position < 0 ? 0 : position > 100 ? 100 : position;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(impl_->bar), position / 100.0);
    impl_->pump(false);
}

void ProgressDialog::setStatus(const std::string& text) {
    if (!impl_->status) return;
    // Shown as text: nothing in it is read as markup or mnemonics.
    gtk_label_set_text(GTK_LABEL(impl_->status), text.c_str());
    // The first status shows the window at once; later ones reach the screen with the next
    // frame, without the caller waiting for it.
    const bool showing = impl_->window && !impl_->ended && !gtk_widget_get_visible(impl_->window);
    if (showing) gtk_widget_show_all(impl_->window);
    // The first showing skips the 10 ms limit, so the window has a chance to appear before the
    // caller blocks.
    impl_->pump(showing);
}

void ProgressDialog::setStopQuestion(const std::string& text) { impl_->stopQuestion = text; }

bool ProgressDialog::stopAsked() const { return impl_->stopAsked; }

void ProgressDialog::pump() { impl_->pump(false); }

void ProgressDialog::showMessage(const std::string& text) { showDialogMessage(impl_->appName, text, this); }

// Starting an id that is in use replaces its timer, even from that timer's own callback. After the
// dialog has ended the old timer is stopped and no new one starts.
void ProgressDialog::startTimer(unsigned id, unsigned periodMs, TimerFn onTick) {
    stopTimer(id);
    if (impl_->ended) return;
    auto* ref = new Impl::TimerRef{impl_, id};
    guint source = g_timeout_add_full(G_PRIORITY_DEFAULT, periodMs, Impl::onTimer, ref,
                                      [](gpointer p) { delete static_cast<Impl::TimerRef*>(p); });
    // The source cannot fire before this entry exists, since it is dispatched only when the loop
    // or a pump runs.
    impl_->timers[id] = Impl::Timer{source, std::move(onTick)};
}

void ProgressDialog::stopTimer(unsigned id) {
    auto it = impl_->timers.find(id);
    if (it == impl_->timers.end()) return;
    guint source = it->second.source;
    // Erased by now, the entry tells an onTimer call still under way that its source must not
    // continue.
    impl_->timers.erase(it);
    // A source may be removed from inside its own callback; GLib then ends it after the call.
    if (source) g_source_remove(source);
}

// Returns the result given to end, or the one for a close. A dialog that ended earlier returns its
// stored result without being shown again; without a window no loop runs, so closedResult comes
// back at once.
int ProgressDialog::runModal(int closedResult) {
    impl_->closedResult = closedResult;
    if (impl_->ended) return impl_->result;
    if (!impl_->window) return closedResult;
    gtk_widget_show_all(impl_->window);
    gtk_window_present(GTK_WINDOW(impl_->window));
    impl_->looping = true;
    gtk_main();
    impl_->looping = false;
    return impl_->result;
}

// Ends the dialog with the caller's result; a second call, or one after a close, changes nothing.
// From a timer callback, the loop is left only after that callback returns.
void ProgressDialog::end(int result) {
    if (impl_->ended) return;
    impl_->ended = true;
    impl_->result = result;
    impl_->stopAll();
    impl_->dropQuestion();
    if (impl_->window) gtk_widget_hide(impl_->window);
    if (impl_->looping) gtk_main_quit();
}

std::string ProgressDialog::statusText() const {
    return impl_->status ? gtk_label_get_text(GTK_LABEL(impl_->status)) : "";
}

int ProgressDialog::progress() const {
    if (!impl_->bar) return 0;
    // Rounding undoes the error of the stored fraction: 0.29 * 100 comes out just below 29 and
    // would be cut to 28.
    return static_cast<int>(std::lround(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(impl_->bar)) * 100.0));
}

bool ProgressDialog::isShown() const { return impl_->window && gtk_widget_get_visible(impl_->window); }

// Takes a GDK key name such as "Escape". Nothing is sent before the window has been realized, as
// it has no GdkWindow to receive the event.
void ProgressDialog::pressKey(const std::string& keyName) {
    if (!impl_->window) return;
    GdkWindow* gdkWindow = gtk_widget_get_window(impl_->window);
    if (!gdkWindow) return;
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(gdkWindow));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = gdk_keyval_from_name(keyName.c_str());
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(gdkWindow));
    if (seat) gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
    // Queued, so it is handled by the loop like a real key press, not inside the caller.
    gdk_event_put(event);
    // gdk_event_put queued a copy, so this one is still ours to free.
    gdk_event_free(event);
}

}  // namespace platform
