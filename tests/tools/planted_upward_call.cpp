// Planted beside graphics' objects by the link check's own test: a call up to the field, declared by
// hand as an include-free upward call would be. The check must refuse to link it.
void FieldTick();

void PlantedUpwardCall() {
    FieldTick();
}
