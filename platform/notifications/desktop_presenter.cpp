/*
 * Shows notifications through libnotify on one worker thread that runs a GLib main loop. Present
 * turns a notification into a Job of plain strings and posts it to the worker's context, where
 * Show builds the libnotify object; clicks and closings come back as callbacks on that same
 * thread. The constructor fills the Worker before it starts the thread, and the destructor posts
 * the quit, joins, and only then drops the loop and the context. The last clicked id crosses
 * threads under the mutex, the two capability flags through the `known` future.
 */
#include "platform/notifications/desktop_presenter.h"

#include "engine/core/log.h"

#include <libnotify/notify.h>

#include <future>
#include <mutex>
#include <set>
#include <thread>

namespace platform::notifications {

namespace {

// What the worker needs of one notification: plain strings, resolved on the main thread.
struct Job {
    DesktopPresenter::Worker* worker = nullptr;
    std::optional<int> id;
    std::string title;
    std::string body;
    std::string smallIcon;  // a file path or empty
    std::string largeIcon;
};

// The data of a notification's click action; libnotify owns it and frees it with the notification.
struct Click {
    DesktopPresenter::Worker* worker = nullptr;
    int id = -1;
};

// GLib takes ownership of callback data as a plain pointer and hands it back to a destroy function.
template <typename T>
gpointer Release(std::unique_ptr<T> data) {
    return data.release();
}
template <typename T>
void Free(gpointer data) {
    // Goes back to the type the data was made with, so that T's destructor runs; GLib itself holds
    // just an untyped pointer.
    std::unique_ptr<T>(static_cast<T*>(data)).reset();
}

std::string FileUri(const std::optional<std::filesystem::path>& file) {
    return file ? "file://" + file->string() : std::string();
}

}  // namespace

// Everything here but the constructor's hand-over and `lastActivated` belongs to the worker thread.
struct DesktopPresenter::Worker {
    std::string appName;
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    bool answered = false;        // set by the worker before `ready`; others read it after `known`
    bool actions = false;         // likewise
    std::promise<void> ready;
    // Initialised from `ready`, so it must stay declared after it. Being shared, it can be waited
    // on by both questions and more than once.
    std::shared_future<void> known = ready.get_future().share();
    std::set<NotifyNotification*> shown;  // alive until the service reports them closed
    mutable std::mutex mutex;
    std::optional<int> lastActivated;     // guarded by `mutex`: set by a click, read by the main thread
    std::thread thread;

    void Run() {
        // Must come before the first libnotify call: GDBus delivers signals to the context that
        // was the thread's default when the proxy was made, and the loop below runs this one.
        g_main_context_push_thread_default(context);
        notify_init(appName.c_str());
        if (GList* caps = notify_get_server_caps()) {
            answered = true;
            for (GList* c = caps; c; c = c->next) {
                if (g_strcmp0(static_cast<const char*>(c->data), "actions") == 0) actions = true;
            }
            g_list_free_full(caps, g_free);
        }
        // Releases the callers waiting on `known`. Neither flag is written after this point, which
        // is why they can be read without the mutex.
        ready.set_value();
        engine::log::Info("[Notifications] Desktop notifications: {}",
                          !answered ? "no service answered (they go to the log)"
                          : actions ? "on, clicks reported"
                                    : "on, the service reports no clicks");
        g_main_loop_run(loop);
        // What is still open has had no "closed" signal, so OnClosed has not dropped these
        // references.
        for (NotifyNotification* n : shown) g_object_unref(n);
        shown.clear();
        notify_uninit();
        g_main_context_pop_thread_default(context);
    }

    void Show(const Job& job) {
        if (!answered) {
            LogPresenter().Present(Notification{.title = job.title, .body = job.body});
            return;
        }
        NotifyNotification* n = notify_notification_new(job.title.c_str(), job.body.c_str(),
                                                        job.smallIcon.empty() ? nullptr : job.smallIcon.c_str());
        notify_notification_set_hint_string(n, "desktop-entry", "com.pockettrio.game");
        if (!job.largeIcon.empty()) notify_notification_set_hint_string(n, "image-path", job.largeIcon.c_str());
        // A click is recorded by id, so a notification without one gets no action, even if the
        // service supports them.
        if (actions && job.id) {
            notify_notification_add_action(n, "default", "Open", &Worker::OnDefault,
                                           Release(std::make_unique<Click>(Click{this, *job.id})), &Free<Click>);
        }
        g_signal_connect(n, "closed", G_CALLBACK(&Worker::OnClosed), this);
        GError* error = nullptr;
        if (!notify_notification_show(n, &error)) {
            engine::log::Warning("[Notifications] The desktop did not take it ({}): {}: {}",
                                 error ? error->message : "no answer", job.title, job.body);
            g_clear_error(&error);
            // Not yet in `shown`, so neither OnClosed nor the end of Run would drop this
            // reference.
            g_object_unref(n);
            return;
        }
        shown.insert(n);
    }

    static void OnDefault(NotifyNotification* /*n*/, char* /*action*/, gpointer data) {
        const Click* click = static_cast<const Click*>(data);
        engine::log::Info("[Notifications] Notification {} clicked", click->id);
        const std::lock_guard lock(click->worker->mutex);
        click->worker->lastActivated = click->id;
    }

    static void OnClosed(NotifyNotification* n, gpointer self) {
        auto* worker = static_cast<Worker*>(self);
        // Erase tells whether the set still held the notification, so its reference is dropped
        // once even if the signal is raised again.
        if (worker->shown.erase(n) > 0) g_object_unref(n);
    }
};

DesktopPresenter::DesktopPresenter(std::string appName) : _worker(std::make_unique<Worker>()) {
    _worker->appName = std::move(appName);
    _worker->context = g_main_context_new();
    _worker->loop = g_main_loop_new(_worker->context, FALSE);
    _worker->thread = std::thread([worker = _worker.get()] { worker->Run(); });
}

DesktopPresenter::~DesktopPresenter() {
    // The quit is posted rather than called: called before the worker has reached g_main_loop_run,
    // it would have no effect and the join would hang. It has the same priority as the jobs, so
    // those posted earlier run first.
    g_main_context_invoke(
        _worker->context, [](gpointer loop) -> gboolean {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        _worker->loop);
    _worker->thread.join();
    g_main_loop_unref(_worker->loop);
    g_main_context_unref(_worker->context);
}

void DesktopPresenter::Present(const Notification& notification) {
    // The icon files are looked up here, on the caller's thread, because IconFile belongs to the
    // main thread; the worker gets finished strings.
    auto job = std::make_unique<Job>(Job{_worker.get(), notification.id, notification.title, notification.body,
                                         IconFile(notification.smallIcon).value_or(std::filesystem::path()).string(),
                                         FileUri(IconFile(notification.largeIcon))});
    // A job posted while the worker is still asking for the capabilities waits in the context
    // until the loop runs, so Show finds the flags settled. GLib calls Free<Job> once the callback
    // has asked to be removed.
    g_main_context_invoke_full(
        _worker->context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            const Job* j = static_cast<const Job*>(data);
            j->worker->Show(*j);
            return G_SOURCE_REMOVE;
        },
        Release(std::move(job)), &Free<Job>);
}

std::optional<int> DesktopPresenter::LastActivatedId() const {
    const std::lock_guard lock(_worker->mutex);
    return _worker->lastActivated;
}

bool DesktopPresenter::ServiceAnswered() const {
    _worker->known.wait();
    return _worker->answered;
}
bool DesktopPresenter::SupportsActions() const {
    _worker->known.wait();
    return _worker->actions;
}

}  // namespace platform::notifications
