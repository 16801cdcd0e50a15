// Calls from the page into the program, through the "mainWindow" object.
function dblclick(e) {
    var ev = e || window.event;
    var source = ev ? (ev.target || ev.srcElement) : null;
    var pair = g_getSelect(source);
    if (!isBlank(pair[0])) {
        mainWindow.slotJSCaptureText(pair[0], pair[1], true);
    }
}

function openBrowser(url) {
    mainWindow.slotJSOpenBrowser(url);
}

function search(word, context) {
    mainWindow.slotJSSearchNoDelay(word, context);
}

function searchInServices(word, context, services) {
    mainWindow.slotJSSearchInServices(word, context, services);
}

function searchInSelectedServices(word, context, services) {
    mainWindow.slotJSSearchInSelectedServices(word, context, services);
}

function activateServiceAndSearch(word, context, serviceId) {
    mainWindow.slotJSActivateServiceAndSearch(word, context, serviceId);
}

function googleTranslateOk() { mainWindow.slotJSGoogleTranslateOk(); }
function googleTranslateError() { mainWindow.slotJSGoogleTranslateError(); }
function googleTranslateTimeOut() { mainWindow.slotJSGoogleTranslateTimeOut(); }
function googleTranslateDailyLimitExceeded() { mainWindow.slotJSGoogleTranslateDailyLimitExceeded(); }
function googleDefineResultsFound() { mainWindow.slotJSGoogleDefineResultsFound(); }
function googleDefineNoResultsFound() { mainWindow.slotJSGoogleDefineNoResultsFound(); }
function googleDefineError() { mainWindow.slotJSGoogleDefineError(); }
