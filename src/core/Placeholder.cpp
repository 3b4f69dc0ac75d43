namespace { [[maybe_unused]] const int libPlaceholder = 0; }
