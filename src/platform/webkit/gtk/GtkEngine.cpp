// The web view's engine over WebKitGTK 4.1 and GTK 3: each page is a WebKitWebView in a GtkPlug
// whose socket is an X window of ours (GTK 3's XEmbed support). GTK is initialised once, on the
// calling (main) thread, on the given display; its main context is pumped by the caller.

#include <gtk/gtk.h>
#include <gtk/gtkx.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/webkit/WebKitBackend.hpp"

namespace {

using namespace plat::webkit;

class GtkPage;

// Shared by the callbacks of one page; lives as long as the page or a pending callback.
struct PageState {
    // Tells whether the page still exists. It is set in the constructor and cleared at the start
    // of the destructor, before GTK tears anything down.
    GtkPage* page = nullptr; // nullptr once the page is gone
    // Not owned. Cleared together with the page, so a callback must test it for null before each
    // use.
    PageClient* client = nullptr;
};

// GObject user data is a single raw pointer, so each signal connection gets its own shared_ptr on
// the heap. That copy keeps the state readable even when a callback runs after the page's
// destructor.
std::shared_ptr<PageState>* newStateRef(const std::shared_ptr<PageState>& state) {
    return new std::shared_ptr<PageState>(state);
}

// The closure notify that pairs with newStateRef: GLib calls it when a connection's closure is
// dropped, which gives up that connection's share of the state.
void deleteStateRef(gpointer data, GClosure*) {
    delete static_cast<std::shared_ptr<PageState>*>(data);
}

class GtkPage final : public Page {
public:
    // Builds everything in the order GTK needs: the user scripts first, then the web view made
    // with them, the user agent, the signals, and last the plug that takes the view in and is
    // shown. The client is kept as a plain pointer, so it must outlive the page.
    GtkPage(const PageSetup& setup, PageClient& client)
        : state_(std::make_shared<PageState>()) {
        state_->page = this;
        state_->client = &client;

        WebKitUserContentManager* content = webkit_user_content_manager_new();
        for (const auto& script : setup.userScripts) {
            // The two null lists at the end are the allow and block lists of URLs; without them a
            // script runs on pages of any address.
            WebKitUserScript* userScript = webkit_user_script_new(
                script.source.c_str(),
                script.mainFrameOnly ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                     : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                script.atDocumentEnd ? WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_END
                                     : WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                nullptr, nullptr);
            webkit_user_content_manager_add_script(content, userScript);
            // The content manager holds its own reference once the script is added, so ours is
            // given back here.
            webkit_user_script_unref(userScript);
        }
        view_ = GTK_WIDGET(webkit_web_view_new_with_user_content_manager(content));
        // The web view keeps the manager alive from now on.
        g_object_unref(content);

        WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view_));
        if (!setup.applicationNameForUserAgent.empty()) {
            // The engine's default text is extended, not replaced: a default "Engine/1" with the
            // name "Nimb" becomes "Engine/1 Nimb". An empty name leaves the default untouched,
            // without a trailing space.
            std::string agent = webkit_settings_get_user_agent(settings);
            agent += " " + setup.applicationNameForUserAgent;
            webkit_settings_set_user_agent(settings, agent.c_str());
        }

        connect(view_, "decide-policy", G_CALLBACK(&GtkPage::onDecidePolicy));
        connect(view_, "load-failed", G_CALLBACK(&GtkPage::onLoadFailed));

        plug_ = gtk_plug_new(static_cast<Window>(setup.parentWindow));
        // GTK holds its own reference to a toplevel window and drops it on destroy. This extra one
        // keeps plug_ valid until the destructor's g_object_unref.
        g_object_ref_sink(plug_);
        // Before the page sees them: keys belong to our window.
        connect(plug_, "key-press-event", G_CALLBACK(&GtkPage::onKey));
        connect(plug_, "key-release-event", G_CALLBACK(&GtkPage::onKey));
        // The plug goes with our window; GTK must not destroy it on its own.
        g_signal_connect(plug_, "delete-event", G_CALLBACK(gtk_true), nullptr);
        gtk_container_add(GTK_CONTAINER(plug_), view_);
        gtk_window_set_default_size(GTK_WINDOW(plug_), setup.width, setup.height);
        gtk_widget_show_all(plug_);
        // The default size counts only for the first showing. The explicit resize asks for the
        // same size again now that the plug is shown, and setSize takes the same way later.
        gtk_window_resize(GTK_WINDOW(plug_), setup.width, setup.height);
    }

    ~GtkPage() override {
        // Callbacks still to come (a policy decision, an evaluation) find no client.
        state_->page = nullptr;
        // Must come before the plug is destroyed, since tearing it down can run signal handlers,
        // and they reach the client through this field.
        state_->client = nullptr;
        // Destroying the plug also destroys the web view inside it, so view_ must not be used
        // after this line.
        gtk_widget_destroy(plug_);
        g_object_unref(plug_);
        // Our side destroys the parent X window next: GTK's requests must be through first.
        gdk_display_sync(gdk_display_get_default());
    }

    std::uint64_t plugWindow() const override {
        // A widget has no GdkWindow until it is realised, so null here is an ordinary state and is
        // reported as 0.
        GdkWindow* window = gtk_widget_get_window(plug_);
        return window ? gdk_x11_window_get_xid(window) : 0;
    }

    void setSize(int width, int height) override {
        gtk_window_resize(GTK_WINDOW(plug_), width, height);
    }

    void loadURI(const std::string& uri) override {
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), uri.c_str());
    }

    bool isLoading() const override { return webkit_web_view_is_loading(WEBKIT_WEB_VIEW(view_)); }

    std::optional<std::string> uri() const override {
        const char* text = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(view_));
        // Null means that the engine has no address yet, which is kept apart from an empty text.
        return text ? std::optional<std::string>(text) : std::nullopt;
    }

    std::optional<std::string> title() const override {
        const char* text = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view_));
        return text ? std::optional<std::string>(text) : std::nullopt;
    }

    // The handler moves to the heap because the engine answers later, through a C callback with
    // one pointer. onEvaluated takes it back and frees it, on success and on failure alike.
    void evaluate(const std::string& script, EvaluationHandler handler) override {
        auto* pending = new EvaluationHandler(std::move(handler));
        // The length is passed in bytes, so the text need not end at a zero byte. The null world
        // is the page's default one: the script sees the same globals as the page's own scripts.
        webkit_web_view_evaluate_javascript(WEBKIT_WEB_VIEW(view_), script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, &GtkPage::onEvaluated, pending);
    }

    // Works as evaluate does: the handler waits on the heap until onSnapshot takes it over.
    void snapshot(std::function<void(Snapshot)> handler) override {
        auto* pending = new std::function<void(Snapshot)>(std::move(handler));
        webkit_web_view_get_snapshot(WEBKIT_WEB_VIEW(view_), WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                     WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr, &GtkPage::onSnapshot,
                                     pending);
    }

private:
    // Hands the callback a share of the state instead of a pointer to the page, which the closure
    // could outlive. Callbacks connected here must read their data through clientOf.
    void connect(GtkWidget* widget, const char* signal, GCallback callback) {
        g_signal_connect_data(widget, signal, callback, newStateRef(state_), deleteStateRef,
                              GConnectFlags{});
    }

    // Gives null once the page's destructor has begun. The data must come from newStateRef.
    static PageClient* clientOf(gpointer data) {
        return (*static_cast<std::shared_ptr<PageState>*>(data))->client;
    }

    // Passes navigations and requests for new windows to the client and answers TRUE for them,
    // which tells the engine that the decision is taken care of, now or later.
    static gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data) {
        if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
            type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
            return FALSE; // responses: the engine's default
        }
        PageClient* client = clientOf(data);
        if (!client) {
            // With nobody left to ask, the navigation is refused rather than left to the engine,
            // whose default would let it go ahead.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
        // Both types let through above carry a navigation policy decision, so this cast holds for
        // either; a response decision would not fit it.
        WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
            WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        WebKitURIRequest* request = webkit_navigation_action_get_request(action);
        const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
        const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
        // The client may answer after this signal has returned, when the engine may have dropped
        // its own reference. The lambda gives this one back after using the decision, which is why
        // it must be called exactly once.
        g_object_ref(decision);
        client->decidePolicy(uri ? uri : "", [decision, newWindow](bool allow) {
            // A page never opens windows of its own: an allowed one is refused all the same.
            if (allow && !newWindow) {
                webkit_policy_decision_use(decision);
            } else {
                webkit_policy_decision_ignore(decision);
            }
            g_object_unref(decision);
        });
        return TRUE;
    }

    static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                 gpointer data) {
        if (PageClient* client = clientOf(data); client && error) {
            g_message("Web page %s did not load: %s", uri ? uri : "?", error->message);
        }
        // The failure is only logged; FALSE lets the engine go on with its own handling of it.
        return FALSE;
    }

    // Serves presses and releases alike. TRUE ends the event here even without a client, so the
    // web view never sees the key.
    static gboolean onKey(GtkWidget*, GdkEventKey* event, gpointer data) {
        if (PageClient* client = clientOf(data)) {
            client->keyFromPage(event->type == GDK_KEY_PRESS, event->hardware_keycode, event->state,
                                event->time);
        }
        return TRUE;
    }

    static void onEvaluated(GObject* object, GAsyncResult* result, gpointer data) {
        // Takes ownership at once, so the handler is freed on both ways out.
        std::unique_ptr<EvaluationHandler> handler(static_cast<EvaluationHandler*>(data));
        GError* error = nullptr;
        // A script that throws gives no value but an error, whose message becomes the handler's
        // second argument.
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, &error);
        if (!value) {
            std::string message = error ? error->message : "unknown error";
            if (error) {
                g_error_free(error);
            }
            (*handler)(std::nullopt, message);
            return;
        }
        std::optional<std::string> text;
        // The number 42 arrives as "42" and an empty string as an empty text, while undefined and
        // null leave the optional without a value, so the two cases stay distinct.
        if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
            char* printed = jsc_value_to_string(value);
            text = printed ? printed : "";
            // The printed text is a copy that belongs to the caller, to be released with GLib's
            // own function.
            g_free(printed);
        }
        g_object_unref(value);
        (*handler)(std::move(text), std::nullopt);
    }

    static void onSnapshot(GObject* object, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(Snapshot)>> handler(
            static_cast<std::function<void(Snapshot)>*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(object), result, &error);
        Snapshot shot;
        if (!surface) {
            if (error) {
                g_message("Web page snapshot failed: %s", error->message);
                g_error_free(error);
            }
            (*handler)(std::move(shot));
            return;
        }
        // Painting into a new ARGB32 image fixes the pixel layout that the loop below reads. The
        // new image starts fully transparent, so painting over it carries colour and alpha across
        // unchanged.
        cairo_surface_t* image =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                       cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(image);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
        // Cairo may hold back drawing; the pixels may be read directly only after a flush.
        cairo_surface_flush(image);
        shot.width = cairo_image_surface_get_width(image);
        shot.height = cairo_image_surface_get_height(image);
        // Rows can be padded, so each row is found by the stride and not by four times the width.
        // The output has no padding: 100 by 50 pixels take 20000 bytes.
        const int stride = cairo_image_surface_get_stride(image);
        const unsigned char* pixels = cairo_image_surface_get_data(image);
        shot.premultipliedRGBA.resize(static_cast<std::size_t>(shot.width) *
                                      static_cast<std::size_t>(shot.height) * 4);
        for (int y = 0; y < shot.height; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(pixels + y * stride);
            for (int x = 0; x < shot.width; ++x) {
                // Cairo stores a pixel as one 32-bit number in native byte order with alpha on
                // top, so shifts work on any machine: 0x80402010 is written as 40 20 10 80. The
                // colours are already premultiplied, as Snapshot wants them.
                const std::uint32_t argb = row[x];
                auto* out = &shot.premultipliedRGBA[(static_cast<std::size_t>(y) *
                                                         static_cast<std::size_t>(shot.width) +
                                                     static_cast<std::size_t>(x)) *
                                                    4];
                out[0] = static_cast<std::uint8_t>(argb >> 16);
                out[1] = static_cast<std::uint8_t>(argb >> 8);
                out[2] = static_cast<std::uint8_t>(argb);
                out[3] = static_cast<std::uint8_t>(argb >> 24);
            }
        }
        cairo_surface_destroy(image);
        cairo_surface_destroy(surface);
        (*handler)(std::move(shot));
    }

    std::shared_ptr<PageState> state_;
    // Owned by the plug that contains it; the page holds no reference of its own.
    GtkWidget* view_ = nullptr;
    GtkWidget* plug_ = nullptr;
};

// Holds no state: GTK's own state is global, so the pages share the default display and main
// context.
class GtkEngine final : public Engine {
public:
    std::unique_ptr<Page> makePage(const PageSetup& setup, PageClient& client) override {
        return std::make_unique<GtkPage>(setup, client);
    }

    // Runs what is ready in the default context. FALSE means that an iteration does not wait, and
    // the loop ends as soon as one finds nothing to do.
    void pump() override {
        // Bounded, so a busy engine cannot starve our own run loop.
        for (int i = 0; i < 200 && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }
};

} // namespace

// Makes one engine per process: after a success, later calls return the same object whatever
// display they name. A failed start leaves the pointer null, so the next call tries again. The
// caller must not delete the result.
extern "C" __attribute__((visibility("default"))) Engine*
floxwyn_webkit_make_engine(const char* displayName, std::string* error) {
    static GtkEngine* engine = nullptr;
    if (engine) {
        return engine;
    }
    // GtkPlug works only on X11, and GDK heeds this choice only if it is made before GTK is
    // initialised.
    gdk_set_allowed_backends("x11");
    std::string display = displayName ? displayName : "";
    std::string program = "floxwyn";
    std::string option = "--display";
    // The display is passed as if it came from a command line. GTK takes writable strings and may
    // change the array, hence the local std::string objects and a separate argv pointer.
    char* arguments[] = {program.data(), option.data(), display.data(), nullptr};
    // With no display name only the program name is passed, and GTK chooses its default display;
    // otherwise the option and its value make three arguments.
    int count = display.empty() ? 1 : 3;
    char** argv = arguments;
    // Unlike gtk_init, this reports a display that cannot be opened instead of ending the process.
    if (!gtk_init_check(&count, &argv)) {
        if (error) {
            *error = "GTK cannot open the display \"" + display + "\"";
        }
        return nullptr;
    }
    // Our windows, which hold the plugs, may go before GTK has heard of it; GTK's default
    // handler would end the process over such an error. A trap that stays open keeps them quiet.
    gdk_x11_display_error_trap_push(gdk_display_get_default());
    engine = new GtkEngine;
    return engine;
}
