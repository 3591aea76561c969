#pragma once

// WebKitGTK's entry points, resolved at run time. The program is not linked
// against the engine: its library and the 100-odd libraries under it would
// be mapped and relocated before main, in front of the window's first frame. They are loaded when
// the first browser is created instead, and every call into the engine goes
// through this table.
//
// The load stays on the GUI thread. Loading on another thread while GTK
// runs deadlocks: a constructor of the engine's libraries opens a GModule
// under the dynamic loader's lock, while GTK looks up a GModule symbol under
// GModule's lock.

#include <string>
#include <webkit2/webkit2.h>

namespace webview {

// The engine's shared object, as the dynamic linker finds it.
inline constexpr const char* kWebKitLibrary = "libwebkit2gtk-4.1.so.0";
inline constexpr const char* kSoupLibrary = "libsoup-3.0.so.0";

struct TWebKitApi {
    decltype(&webkit_web_view_get_type) WebViewGetType;
    decltype(&webkit_web_view_load_uri) WebViewLoadUri;
    decltype(&webkit_web_view_load_alternate_html) WebViewLoadAlternateHtml;
    decltype(&webkit_web_view_get_uri) WebViewGetUri;
    decltype(&webkit_web_view_get_main_resource) WebViewGetMainResource;
    decltype(&webkit_web_view_reload) WebViewReload;
    decltype(&webkit_web_view_reload_bypass_cache) WebViewReloadBypassCache;
    decltype(&webkit_web_view_go_back) WebViewGoBack;
    decltype(&webkit_web_view_go_forward) WebViewGoForward;
    decltype(&webkit_web_view_get_zoom_level) WebViewGetZoomLevel;
    decltype(&webkit_web_view_set_zoom_level) WebViewSetZoomLevel;
    decltype(&webkit_web_view_get_inspector) WebViewGetInspector;
    decltype(&webkit_web_inspector_show) WebInspectorShow;
    decltype(&webkit_web_inspector_close) WebInspectorClose;
    decltype(&webkit_web_resource_get_response) WebResourceGetResponse;
    decltype(&webkit_web_resource_get_data) WebResourceGetData;
    decltype(&webkit_web_resource_get_data_finish) WebResourceGetDataFinish;
    decltype(&webkit_uri_response_get_status_code) UriResponseGetStatusCode;
    decltype(&webkit_settings_new) SettingsNew;
    decltype(&webkit_settings_set_enable_developer_extras) SettingsSetEnableDeveloperExtras;
    decltype(&webkit_settings_set_enable_back_forward_navigation_gestures)
        SettingsSetEnableBackForwardNavigationGestures;
    // downloads
    decltype(&webkit_download_get_web_view) DownloadGetWebView;
    decltype(&webkit_download_get_request) DownloadGetRequest;
    decltype(&webkit_download_get_response) DownloadGetResponse;
    decltype(&webkit_download_set_destination) DownloadSetDestination;
    decltype(&webkit_download_set_allow_overwrite) DownloadSetAllowOverwrite;
    decltype(&webkit_download_get_received_data_length) DownloadGetReceivedDataLength;
    decltype(&webkit_download_cancel) DownloadCancel;
    decltype(&webkit_uri_request_get_uri) UriRequestGetUri;
    decltype(&webkit_uri_response_get_content_length) UriResponseGetContentLength;
    decltype(&webkit_uri_response_get_http_headers) UriResponseGetHttpHeaders;
    // libsoup's, loaded with the engine; nullptr when it cannot be found.
    decltype(&soup_message_headers_get_one) SoupMessageHeadersGetOne;
    // uploads
    decltype(&webkit_file_chooser_request_get_select_multiple) FileChooserRequestGetSelectMultiple;
    decltype(&webkit_file_chooser_request_get_mime_types_filter) FileChooserRequestGetMimeTypesFilter;
    decltype(&webkit_file_chooser_request_select_files) FileChooserRequestSelectFiles;
    decltype(&webkit_file_chooser_request_cancel) FileChooserRequestCancel;
    // permissions and notifications
    decltype(&webkit_permission_request_allow) PermissionRequestAllow;
    decltype(&webkit_permission_request_deny) PermissionRequestDeny;
    decltype(&webkit_user_media_permission_is_for_audio_device) UserMediaPermissionIsForAudioDevice;
    decltype(&webkit_user_media_permission_is_for_video_device) UserMediaPermissionIsForVideoDevice;
    decltype(&webkit_web_context_initialize_notification_permissions)
        WebContextInitializeNotificationPermissions;
    decltype(&webkit_security_origin_new_for_uri) SecurityOriginNewForUri;
    decltype(&webkit_security_origin_unref) SecurityOriginUnref;
    decltype(&webkit_permission_state_query_get_name) PermissionStateQueryGetName;
    decltype(&webkit_permission_state_query_get_security_origin) PermissionStateQueryGetSecurityOrigin;
    decltype(&webkit_permission_state_query_finish) PermissionStateQueryFinish;
    decltype(&webkit_security_origin_to_string) SecurityOriginToString;
    decltype(&webkit_notification_get_title) NotificationGetTitle;
    decltype(&webkit_notification_get_body) NotificationGetBody;
    // new windows
    decltype(&webkit_navigation_action_get_request) NavigationActionGetRequest;
    decltype(&webkit_web_view_get_window_properties) WebViewGetWindowProperties;
    decltype(&webkit_window_properties_get_geometry) WindowPropertiesGetGeometry;
    decltype(&webkit_web_view_get_title) WebViewGetTitle;
    decltype(&webkit_web_view_get_context) WebViewGetContext;
    // rendering
    decltype(&webkit_settings_set_hardware_acceleration_policy) SettingsSetHardwareAccelerationPolicy;
    decltype(&webkit_settings_set_enable_media_stream) SettingsSetEnableMediaStream;
    decltype(&webkit_settings_set_enable_mock_capture_devices) SettingsSetEnableMockCaptureDevices;
    decltype(&webkit_website_data_manager_new) WebsiteDataManagerNew;
    decltype(&webkit_website_data_manager_new_ephemeral) WebsiteDataManagerNewEphemeral;
    decltype(&webkit_web_context_new_with_website_data_manager) WebContextNewWithWebsiteDataManager;
    decltype(&webkit_website_data_manager_get_cookie_manager) WebsiteDataManagerGetCookieManager;
    decltype(&webkit_cookie_manager_set_persistent_storage) CookieManagerSetPersistentStorage;
};

// The entry points, loading the engine on the first call; nullptr when it
// cannot be loaded or lacks one of them, with the reason in
// WebKitLoadError().
[[nodiscard]] const TWebKitApi* WebKit();
[[nodiscard]] std::string WebKitLoadError();

} // namespace webview
