#pragma once
// The window's event pump: SDL events become engine input (keys, mouse as touch 0, finger
// touches, typed text). Screen positions are converted to the input layer's pixels with the
// origin at the bottom left.
namespace eng {

// Reads every pending window event. False once the window was closed.
bool PumpWindowEvents(int windowHeight);

}  // namespace eng
