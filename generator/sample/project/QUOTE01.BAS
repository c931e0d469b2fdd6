Attribute VB_Name = "QUOTE01"
Option Explicit
' 見積入力の高級イベントルーチンと一般ルーチン

' 見積番号は英大文字１字と数字５桁
Public Function QuoteNo_CHECK(ByVal QuoteNo) As Integer
    If QuoteNo Like "[A-Z]#####" Then
        QuoteNo_CHECK = 0
    Else
        QuoteNo_CHECK = 1
    End If
End Function

' 数量は１以上
Public Function Qty_CHECK(ByVal Qty) As Integer
    If Qty >= 1 Then Qty_CHECK = 0 Else Qty_CHECK = 1
End Function

' 金額は数量×単価（円未満切り捨て）
Public Function Amount_DERIVED(ByVal Qty, ByVal Price) As Variant
    Amount_DERIVED = CutYen(Qty * Price)
End Function

' 合計は明細の金額の和
Public Function Total_DERIVED(ByVal SU_Amount) As Variant
    Total_DERIVED = SU_Amount
End Function

' 一般ルーチン：円未満を切り捨てる
Public Function CutYen(ByVal Value As Variant) As Variant
    CutYen = Int(Value)
End Function
