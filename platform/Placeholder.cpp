namespace { [[maybe_unused]] const int oastubPlaceholder = 0; }
