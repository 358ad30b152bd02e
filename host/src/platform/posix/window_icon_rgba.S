  .section .rodata.lumor_window_icon,"a",@progbits
  .globl lumor_window_icon_rgba
  .globl lumor_window_icon_rgba_end
  .balign 16
lumor_window_icon_rgba:
  .incbin LUMOR_WINDOW_ICON_RGBA
lumor_window_icon_rgba_end:
  .section .note.GNU-stack,"",@progbits
