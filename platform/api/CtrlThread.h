#pragma once

// A thread of the CTRL interpreter; the library only passes pointers to it around.
class CtrlThread;
