#include "platform/webview/webkit/DesktopNotifier.h"

#include <gio/gio.h>

namespace webview {

namespace {

constexpr int kNotifyTimeoutMs = 5000;

struct TPending {
    std::function<void()> Unreached;
};

void OnNotified(GObject* bus, GAsyncResult* result, gpointer data) {
    auto* pending = static_cast<TPending*>(data);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply)
        g_variant_unref(reply);
    if (error) {
        g_error_free(error);
        if (pending->Unreached)
            pending->Unreached();
    }
    delete pending;
}

// The session bus, asked for again after a failure: a desktop session may
// come up after the program.
GDBusConnection* SessionBus() {
    static GDBusConnection* bus = nullptr;
    if (bus && !g_dbus_connection_is_closed(bus))
        return bus;
    g_clear_object(&bus);
    GError* error = nullptr;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (error)
        g_error_free(error);
    // GLib's shared connection ends the process when the bus goes away (a
    // desktop session that ends, a restarted bus); the program outlives it.
    if (bus)
        g_dbus_connection_set_exit_on_close(bus, FALSE);
    return bus;
}

} // namespace

void TDesktopNotifier::Notify(const std::string& appName, const std::string& summary, const std::string& body,
                              std::function<void()> unreached) {
    GDBusConnection* bus = SessionBus();
    if (!bus) {
        if (unreached)
            g_idle_add_full(
                G_PRIORITY_DEFAULT,
                +[](gpointer data) {
                    auto* pending = static_cast<TPending*>(data);
                    pending->Unreached();
                    delete pending;
                    return G_SOURCE_REMOVE;
                },
                new TPending{std::move(unreached)}, nullptr);
        return;
    }
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
    GVariant* args = g_variant_new("(susssasa{sv}i)", appName.c_str(), 0u, "", summary.c_str(), body.c_str(),
                                   &actions, &hints, -1);
    g_dbus_connection_call(bus, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                           "org.freedesktop.Notifications", "Notify", args, G_VARIANT_TYPE("(u)"),
                           G_DBUS_CALL_FLAGS_NONE, kNotifyTimeoutMs, nullptr, &OnNotified,
                           new TPending{std::move(unreached)});
}

} // namespace webview
