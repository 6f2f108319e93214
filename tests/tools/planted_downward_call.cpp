// Planted beside graphics' objects by the link check's own test: a call down to the frame services,
// which the check must link as it links graphics' own calls.
void PresentFrame();

void PlantedDownwardCall() {
    PresentFrame();
}
