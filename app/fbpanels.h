#ifndef FBPANELS_H
#define FBPANELS_H

// Gives the text view the side panels and dialogs that live in the libraries built on
// top of it (contents, pictures, footnotes). Safe to call more than once.
void registerTextPanels();

#endif // FBPANELS_H
