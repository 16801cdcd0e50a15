#pragma once

class QRect;
class QWidget;

// The work area of the primary screen (whatever the widget); logs it as a
// warning. An empty rectangle when there is no screen at all.
QRect maximizedGeometry(QWidget* widget);
