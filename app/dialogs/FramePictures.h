#pragma once

// Registers the resource file with the dialogs' pictures and pages once; a
// program that links the application as an archive would otherwise lose it.
void initDialogPictures();
