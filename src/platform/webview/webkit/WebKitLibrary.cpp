/*
 * Opens the WebKit library at run time on first use and fills a table of its entry points, one
 * slot per function the engine calls. Loaded() runs the load once and keeps the result for the
 * process, so the library is opened at most once and a failure is never retried. WebKit() returns
 * the table only when the library opened and every required name resolved; otherwise it returns
 * nullptr and WebKitLoadError() gives the reason. The libsoup header lookup is optional and has no
 * effect on whether the table counts as complete.
 */
#include "platform/webview/webkit/WebKitLibrary.h"

#include "platform/webview/webkit/EngineOpenFlags.h"

#include <dlfcn.h>

namespace webview {

namespace {

// Result of the single load attempt. Complete is set only after the library opened and no required
// symbol was missing. Error holds the reason for a failure and stays empty on success.
struct TLoaded {
    TWebKitApi Api{};
    bool Complete = false;
    std::string Error;
};

// Stores whatever dlsym returns, even null. A missing name is appended to a comma-separated list
// rather than ending the load, so with two absent names a and b the list reads "a, b".
template <typename F>
void Resolve(void* library, const char* symbol, F& slot, std::string& missing) {
    slot = reinterpret_cast<F>(::dlsym(library, symbol));
    if (!slot)
        missing += missing.empty() ? symbol : std::string(", ") + symbol;
}

// The slot's type is the declared function's, and the name looked up is
// that function's: a slot cannot be filled from another entry point.
#define LUMORA_RESOLVE(slot, symbol) Resolve<decltype(&symbol)>(library, #symbol, loaded.Api.slot, missing)

// Opening can fail in two ways. If the library does not open, the result returns at once with
// dlerror's text, or a fallback if there is none. If it opens but lacks symbols, every slot is
// still tried so the error names each absent one.
TLoaded Load() {
    TLoaded loaded;
    // Stays loaded for the process: the engine does not support unloading.
    void* library = ::dlopen(kWebKitLibrary, EngineOpenFlags());
    if (!library) {
        const char* reason = ::dlerror();
        loaded.Error = reason ? reason : std::string(kWebKitLibrary) + " does not load";
        return loaded;
    }
    // Collects every required name that did not resolve, for a single message after all lookups.
    std::string missing;
    LUMORA_RESOLVE(WebViewGetType, webkit_web_view_get_type);
    LUMORA_RESOLVE(WebViewLoadUri, webkit_web_view_load_uri);
    LUMORA_RESOLVE(WebViewLoadAlternateHtml, webkit_web_view_load_alternate_html);
    LUMORA_RESOLVE(WebViewGetUri, webkit_web_view_get_uri);
    LUMORA_RESOLVE(WebViewGetMainResource, webkit_web_view_get_main_resource);
    LUMORA_RESOLVE(WebViewReload, webkit_web_view_reload);
    LUMORA_RESOLVE(WebViewReloadBypassCache, webkit_web_view_reload_bypass_cache);
    LUMORA_RESOLVE(WebViewGoBack, webkit_web_view_go_back);
    LUMORA_RESOLVE(WebViewGoForward, webkit_web_view_go_forward);
    LUMORA_RESOLVE(WebViewGetZoomLevel, webkit_web_view_get_zoom_level);
    LUMORA_RESOLVE(WebViewSetZoomLevel, webkit_web_view_set_zoom_level);
    LUMORA_RESOLVE(WebViewGetInspector, webkit_web_view_get_inspector);
    LUMORA_RESOLVE(WebInspectorShow, webkit_web_inspector_show);
    LUMORA_RESOLVE(WebInspectorClose, webkit_web_inspector_close);
    LUMORA_RESOLVE(WebResourceGetResponse, webkit_web_resource_get_response);
    LUMORA_RESOLVE(WebResourceGetData, webkit_web_resource_get_data);
    LUMORA_RESOLVE(WebResourceGetDataFinish, webkit_web_resource_get_data_finish);
    LUMORA_RESOLVE(UriResponseGetStatusCode, webkit_uri_response_get_status_code);
    LUMORA_RESOLVE(SettingsNew, webkit_settings_new);
    LUMORA_RESOLVE(SettingsSetEnableDeveloperExtras, webkit_settings_set_enable_developer_extras);
    LUMORA_RESOLVE(SettingsSetEnableBackForwardNavigationGestures,
                   webkit_settings_set_enable_back_forward_navigation_gestures);
    LUMORA_RESOLVE(DownloadGetWebView, webkit_download_get_web_view);
    LUMORA_RESOLVE(DownloadGetRequest, webkit_download_get_request);
    LUMORA_RESOLVE(DownloadGetResponse, webkit_download_get_response);
    LUMORA_RESOLVE(DownloadSetDestination, webkit_download_set_destination);
    LUMORA_RESOLVE(DownloadSetAllowOverwrite, webkit_download_set_allow_overwrite);
    LUMORA_RESOLVE(DownloadGetReceivedDataLength, webkit_download_get_received_data_length);
    LUMORA_RESOLVE(DownloadCancel, webkit_download_cancel);
    LUMORA_RESOLVE(UriRequestGetUri, webkit_uri_request_get_uri);
    LUMORA_RESOLVE(UriResponseGetContentLength, webkit_uri_response_get_content_length);
    LUMORA_RESOLVE(UriResponseGetHttpHeaders, webkit_uri_response_get_http_headers);
    LUMORA_RESOLVE(FileChooserRequestGetSelectMultiple, webkit_file_chooser_request_get_select_multiple);
    LUMORA_RESOLVE(FileChooserRequestGetMimeTypesFilter, webkit_file_chooser_request_get_mime_types_filter);
    LUMORA_RESOLVE(FileChooserRequestSelectFiles, webkit_file_chooser_request_select_files);
    LUMORA_RESOLVE(FileChooserRequestCancel, webkit_file_chooser_request_cancel);
    LUMORA_RESOLVE(PermissionRequestAllow, webkit_permission_request_allow);
    LUMORA_RESOLVE(PermissionRequestDeny, webkit_permission_request_deny);
    LUMORA_RESOLVE(UserMediaPermissionIsForAudioDevice, webkit_user_media_permission_is_for_audio_device);
    LUMORA_RESOLVE(UserMediaPermissionIsForVideoDevice, webkit_user_media_permission_is_for_video_device);
    LUMORA_RESOLVE(WebContextInitializeNotificationPermissions,
                   webkit_web_context_initialize_notification_permissions);
    LUMORA_RESOLVE(SecurityOriginNewForUri, webkit_security_origin_new_for_uri);
    LUMORA_RESOLVE(SecurityOriginUnref, webkit_security_origin_unref);
    LUMORA_RESOLVE(PermissionStateQueryGetName, webkit_permission_state_query_get_name);
    LUMORA_RESOLVE(PermissionStateQueryGetSecurityOrigin, webkit_permission_state_query_get_security_origin);
    LUMORA_RESOLVE(PermissionStateQueryFinish, webkit_permission_state_query_finish);
    LUMORA_RESOLVE(SecurityOriginToString, webkit_security_origin_to_string);
    LUMORA_RESOLVE(NotificationGetTitle, webkit_notification_get_title);
    LUMORA_RESOLVE(NotificationGetBody, webkit_notification_get_body);
    LUMORA_RESOLVE(NavigationActionGetRequest, webkit_navigation_action_get_request);
    LUMORA_RESOLVE(WebViewGetWindowProperties, webkit_web_view_get_window_properties);
    LUMORA_RESOLVE(WindowPropertiesGetGeometry, webkit_window_properties_get_geometry);
    LUMORA_RESOLVE(WebViewGetTitle, webkit_web_view_get_title);
    LUMORA_RESOLVE(WebViewGetContext, webkit_web_view_get_context);
    LUMORA_RESOLVE(SettingsSetHardwareAccelerationPolicy, webkit_settings_set_hardware_acceleration_policy);
    LUMORA_RESOLVE(SettingsSetEnableMediaStream, webkit_settings_set_enable_media_stream);
    LUMORA_RESOLVE(SettingsSetEnableMockCaptureDevices, webkit_settings_set_enable_mock_capture_devices);
    LUMORA_RESOLVE(WebsiteDataManagerNew, webkit_website_data_manager_new);
    LUMORA_RESOLVE(WebsiteDataManagerNewEphemeral, webkit_website_data_manager_new_ephemeral);
    LUMORA_RESOLVE(WebContextNewWithWebsiteDataManager, webkit_web_context_new_with_website_data_manager);
    LUMORA_RESOLVE(WebsiteDataManagerGetCookieManager, webkit_website_data_manager_get_cookie_manager);
    LUMORA_RESOLVE(CookieManagerSetPersistentStorage, webkit_cookie_manager_set_persistent_storage);
    // The engine's HTTP library, already loaded with it: only looked up.
    if (void* soup = ::dlopen(kSoupLibrary, RTLD_LAZY | RTLD_NOLOAD))
        loaded.Api.SoupMessageHeadersGetOne = reinterpret_cast<decltype(&soup_message_headers_get_one)>(
            ::dlsym(soup, "soup_message_headers_get_one"));
    // Any missing name makes the load fail, with Error such as "<library> lacks a, b". The slots
    // that did resolve are left filled, but WebKit() will not hand them out.
    if (!missing.empty()) {
        loaded.Error = std::string(kWebKitLibrary) + " lacks " + missing;
        return loaded;
    }
    loaded.Complete = true;
    return loaded;
}

#undef LUMORA_RESOLVE

// A function-local static: Load runs on the first call only, and C++ guarantees that
// initialisation happens once even with concurrent first calls. Success or failure is then fixed
// for the process.
const TLoaded& Loaded() {
    static const TLoaded loaded = Load();
    return loaded;
}

} // namespace

// Callers must test for nullptr, which means either the library did not open or a required symbol
// was missing.
const TWebKitApi* WebKit() {
    const TLoaded& loaded = Loaded();
    return loaded.Complete ? &loaded.Api : nullptr;
}

// Empty when the load succeeded, since Error is only written on the two failure paths.
std::string WebKitLoadError() {
    return Loaded().Error;
}

} // namespace webview
