; The first town's main event file: one stretch per area, and the two story-flag entries.
; Each enters the place and asks the schedule for an event; with none, the place's line (the three-byte
; no-event instruction behind PickEvent) is said. Then the party steps back out of the door and goes back
; to the field; an event returns to that point.

label 0x00
OpEnterPlace
PickEvent
OpShowText 0x0100
OpStepOutOfPlace
OpResetField
end

label 0x01
OpEnterPlace
PickEvent
OpShowText 0x0101
OpStepOutOfPlace
OpResetField
end

label 0x02
OpEnterPlace
PickEvent
OpShowText 0x0102
OpStepOutOfPlace
OpResetField
end

label 0x03
OpEnterPlace
PickEvent
OpShowText 0x0103
OpStepOutOfPlace
OpResetField
end

label 0x04
OpEnterPlace
PickEvent
OpShowText 0x0104
OpStepOutOfPlace
OpResetField
end

label 0x05
OpEnterPlace
PickEvent
OpShowText 0x0105
OpStepOutOfPlace
OpResetField
end

label 0x06
OpEnterPlace
PickEvent
OpShowText 0x0106
OpStepOutOfPlace
OpResetField
end

label 0x07
OpEnterPlace
PickEvent
OpShowText 0x0107
OpStepOutOfPlace
OpResetField
end

label 0x08
OpEnterPlace
PickEvent
OpShowText 0x0108
OpStepOutOfPlace
OpResetField
end

label 0x09
OpEnterPlace
PickEvent
OpShowText 0x0109
OpStepOutOfPlace
OpResetField
end

label 0x0A
OpEnterPlace
PickEvent
OpShowText 0x010A
OpStepOutOfPlace
OpResetField
end

label 0x0B
OpEnterPlace
PickEvent
OpShowText 0x010B
OpStepOutOfPlace
OpResetField
end

label 0x0C
OpEnterPlace
PickEvent
OpShowText 0x010C
OpStepOutOfPlace
OpResetField
end

label 0x0D
OpEnterPlace
PickEvent
OpShowText 0x010D
OpStepOutOfPlace
OpResetField
end

label 0x0E
OpEnterPlace
PickEvent
OpShowText 0x010E
OpStepOutOfPlace
OpResetField
end

label 0x0F
OpEnterPlace
PickEvent
OpShowText 0x010F
OpStepOutOfPlace
OpResetField
end

label 0x10
OpEnterPlace
PickEvent
OpShowText 0x0110
OpStepOutOfPlace
OpResetField
end

label 0x11
OpEnterPlace
PickEvent
OpShowText 0x0111
OpStepOutOfPlace
OpResetField
end

label 0x12
OpEnterPlace
PickEvent
OpShowText 0x0112
OpStepOutOfPlace
OpResetField
end

label 0x13
OpEnterPlace
PickEvent
OpShowText 0x0113
OpStepOutOfPlace
OpResetField
end

label 0x14
OpEnterPlace
PickEvent
OpShowText 0x0114
OpStepOutOfPlace
OpResetField
end

label 0x98
OpShowText 0x0200
OpStepOutOfPlace
OpResetField
end

label 0xA0
OpShowText 0x0201
OpStepOutOfPlace
OpResetField
end
