#pragma once

class QString;

// The coarse label analytics reports for a response time in milliseconds:
// "500ms-", "500ms-1s", "1-2s", "2-4s", "4-8s", "8-12s" or "12s+"; each
// upper bound belongs to its own label.
QString responseTimeBucket(int ms);
