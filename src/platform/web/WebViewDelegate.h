#pragma once
// What a web view asks and tells its owner: whether a navigation may proceed (every main
// frame load, each redirect hop, and frame loads), and when a page starts, finishes or fails.
// All calls arrive on the main loop.
#include "platform/net/Error.h"
#include "platform/net/HttpRequest.h"

namespace web {

class WebView;

// Why a navigation happens, as a browser tells it.
enum class NavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

const char* navigationTypeName(NavigationType type);

class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;

  // False stops the navigation: nothing is loaded. A new navigation ends quietly; a redirect
  // hop ends the load in progress as a failure (net::kErrorRedirectRefused), so that its
  // owner's loading state goes off. During a redirect hop webView.redirectSource() names the
  // URL that answered with it.
  virtual bool shouldStartLoadWithRequest(WebView& webView, const net::HttpRequest& request,
                                          NavigationType navigationType, bool isMainFrame) {
    return true;
  }
  virtual void didStartLoad(WebView& webView) {}
  // The page's text has arrived and its inline scripts have run.
  virtual void didFinishLoad(WebView& webView) {}
  // A transport failure, a time-out, too many redirects, an unsupported URL, or a load that
  // was stopped or replaced (code net::kErrorCancelled, -999).
  virtual void didFailLoadWithError(WebView& webView, const net::Error& error) {}
};

}  // namespace web
